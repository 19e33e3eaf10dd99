#pragma once
// The demosaic where its window holds clipped samples. Even rebuilt, a clipped area meets its
// surroundings at an edge of extreme contrast (a sun against the sky, 30:1), and every tier
// mixes the two sides there: red from inside, green from outside gives a pixel at full red and
// no green, a saturated dot no scene holds. Pixels with a clipped sample within clipSafeRadius
// keep their own sample and take each missing colour from its nearest samples, weighted by how
// close each is to the pixel's own sample, so that they do not mix the two sides of an edge (a
// convex combination: it never overshoots); every pixel whose window holds a clipped sample is
// kept at or below the full-clip level (the tiers' gradient corrections overshoot there).
//
// Scalar code only: it runs on the few tiles that hold clipped samples.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Every tier's halo is at least this, so that nothing outside a tile's mosaic decides a pixel.
inline constexpr int clipSafeRadius = 2;

// mosaic: the (rebuilt) mosaic the tier read, with `halo` samples around `out`; clipMask: its
// clip mask over the same samples (stride maskStride); out: the tier's result, corrected in place.
void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* clipMask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, std::vector<int>& scratch);

} // namespace ArriRaw::render
