#pragma once
// Ratio Corrected Demosaicing (L. Sanz Rodriguez, 2017) on buffer-sized planes; shared by tier 4
// and the refined tier 5.
#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Mosaic samples RCD needs around a valid output pixel.
inline constexpr int rcdMargin = 10;

// Scratch planes (DemosaicScratch) the RCD kernels use: rgb in the first three.
inline constexpr int rcdPlaneCount = 9;

// Fills rgb[0..2] (each in.stride * in.height floats) with full RGB wherever the pixel lies at
// least rcdMargin samples inside the buffer.
template <bool Reference>
void rcdPlanes(const MosaicView& in, float* const rgb[3]);

} // namespace ArriRaw::render
