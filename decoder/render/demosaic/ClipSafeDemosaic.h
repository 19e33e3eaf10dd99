#pragma once
// The demosaic where its window holds clipped samples. Even rebuilt, a clipped area meets its
// surroundings at an edge of extreme contrast (a sun against the sky, 30:1), and every tier
// mixes the two sides there: red from inside, green from outside gives a pixel at full red and
// no green, a saturated dot no scene holds. At pixels with a clipped sample within
// clipSafeRadius, a missing colour whose tier value gives a colour that none of the pairs of
// samples round the pixel holds is estimated again from its nearest samples, each weighted by
// how close it is to the pixel's own sample (so the far side of such an edge counts for almost
// nothing), and the tier's value is held within a factor of 1.25 of that estimate. The tier's
// detail stays wherever it is not mixing the two sides: a photograph whose whites just reach
// the white level decodes as it would a code below. Every pixel whose window holds a clipped
// sample is kept at or below the largest sample of its 3x3, and at least the full-clip level (the
// tiers' gradient corrections overshoot there; a rebuilt sample may lie above the full-clip level).
//
// Scalar code only: it runs on the few tiles that hold clipped samples.
#include <cstddef>
#include <cstdint>
#include "render/MosaicTile.h"
#include "render/ScratchBuffer.h"

namespace ArriRaw::render {

// Every tier's halo is at least this, so that nothing outside a tile's mosaic decides a pixel.
inline constexpr int clipSafeRadius = 2;

// What clipSafeDemosaic keeps from tile to tile: a count table of the clip mask over the box round
// the clipped samples, and a row's counts, sample ranges and flags.
struct ClipSafeScratch {
    ScratchBuffer<int> counts, columns;
    ScratchBuffer<float> range, ceiling;
    ScratchBuffer<std::uint8_t> near;
};

// mosaic: the (rebuilt) mosaic the tier read, with `halo` samples around `out`; clipMask: its
// clip mask over the same samples (stride maskStride); out: the tier's result, corrected in place.
void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* clipMask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, ClipSafeScratch& scratch);

} // namespace ArriRaw::render
