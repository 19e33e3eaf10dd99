#pragma once
// The debayer tiers. A kernel reads a mosaic of (w + 2 halo) x (h + 2 halo) samples and writes
// w x h RGB pixels: output (x, y) is input (x + halo, y + halo). Every kernel has a scalar
// reference twin with the same contract; the tests hold the two to the same bits. `scratch`
// is the calling thread's working memory, reused from tile to tile.
#include "render/demosaic/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

using DemosaicKernel = void (*)(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);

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
void demosaicBilinear(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicBilinearAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicBilinearReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicMalvar(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicMalvarAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicMalvarReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirected(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirectedAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirectedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirectedRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirectedRefinedAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicEdgeDirectedRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRcd(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRcdAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRcdReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch);

} // namespace ArriRaw::render
