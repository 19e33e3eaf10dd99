#pragma once
// The debayer tiers. A kernel reads a mosaic of (w + 2 halo) x (h + 2 halo) samples and writes
// w x h RGB pixels: output (x, y) is input (x + halo, y + halo). Every kernel has a scalar
// reference twin with the same contract; the tests hold the two to the same bits.
#include "render/MosaicTile.h"

namespace ArriRaw::render {

using DemosaicKernel = void (*)(const MosaicView& in, int halo, const RgbView& out);

struct DemosaicMethod {
    const char* name;
    int halo;                  // mosaic samples needed on every side of the output
    DemosaicKernel fast;       // the fastest variant this CPU runs
    DemosaicKernel baseline;   // the same kernel for the baseline instruction set
    DemosaicKernel reference;  // scalar twin
};

// The method for a debayer mode number 0..5 (out-of-range numbers get the best tier).
const DemosaicMethod& demosaicMethodFor(int debayerMode) noexcept;

// The tiers, for the factory and the tests.
void demosaicBilinear(const MosaicView& in, int halo, const RgbView& out);
void demosaicBilinearAvx2(const MosaicView& in, int halo, const RgbView& out);
void demosaicBilinearReference(const MosaicView& in, int halo, const RgbView& out);
void demosaicMalvar(const MosaicView& in, int halo, const RgbView& out);
void demosaicMalvarAvx2(const MosaicView& in, int halo, const RgbView& out);
void demosaicMalvarReference(const MosaicView& in, int halo, const RgbView& out);
void demosaicEdgeDirected(const MosaicView& in, int halo, const RgbView& out);
void demosaicEdgeDirectedAvx2(const MosaicView& in, int halo, const RgbView& out);
void demosaicEdgeDirectedReference(const MosaicView& in, int halo, const RgbView& out);
void demosaicRcd(const MosaicView& in, int halo, const RgbView& out);
void demosaicRcdAvx2(const MosaicView& in, int halo, const RgbView& out);
void demosaicRcdReference(const MosaicView& in, int halo, const RgbView& out);
void demosaicRefined(const MosaicView& in, int halo, const RgbView& out);
void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out);
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out);

} // namespace ArriRaw::render
