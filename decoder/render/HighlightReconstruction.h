#pragma once
// Clipped photosites rebuilt on the white-balanced mosaic, before the demosaic.
//
// White balance scales the three clipped levels apart (gains 1.6, 1, 1.3 leave a clipped area
// magenta), and a clipped channel keeps only a lower bound of its value. Each clipped sample is
// rebuilt from the unclipped samples of the other two colours around it, in the manner of
// opposed-channel inpainting: every other colour k gives the estimate ratio * (mean of k's
// samples in the 3x3, clipped ones at their clipped level), counted by k's unclipped share
// there; the ratio (this colour to k) is learnt from the unclipped samples of this colour up to
// 8 samples away whose own 3x3 holds k unclipped, each weighted by the square of how close it is
// to clipping, and pulled towards 1 (neutral after white balance) where there are few. Where
// every sample of the other colours in the 3x3 clipped, the sample is the neutral full-clip
// level; in between, the estimate moves towards it by the product of the clipped fractions of
// the two other colours, so that a light desaturates smoothly into its fully clipped core. A
// rebuilt sample is never below its clipped level. It stays at or below the full-clip level (the
// highest white-balanced clip level) unless both other colours are unclipped throughout its 3x3
// and a sample of its own colour next to it clipped too (a lone clipped sample is the tip of a
// peak that only just reached its clip): then it rises above the full-clip level by the share of
// the excess of those two colours' mean estimate given by 1 - sqrt(mean / clip) of the colour
// furthest below its clip, so that a colour near its own clip (a lower bound, nearly) vouches
// for little. Where two colours clipped, the roll-off to the neutral full-clip level keeps the
// fully clipped core neutral. Unclipped samples are left as they are.
//
// Scalar code only: it runs on the few tiles that hold clipped samples.
#include <cstddef>
#include <cstdint>
#include "render/MosaicTile.h"
#include "render/ScratchBuffer.h"

namespace ArriRaw::render {

struct ClipLevels {
    float channel[3];  // what a clipped sample of each colour holds after black and white balance
    float full;        // the neutral level of a pixel whose photosites all clipped: the highest of the three
};

// Mosaic samples the reconstruction reads around each sample it writes.
inline constexpr int highlightReach = 9;

// What reconstructHighlights keeps from tile to tile: the learnt ratios and the planes saying
// where they are needed, each written only where it is read.
struct HighlightScratch {
    ScratchBuffer<float> ratios;
    ScratchBuffer<std::uint8_t> flags;
};

// in: white-balanced mosaic and its clip mask (1 where clipped, in's layout), highlightReach
// samples wider than out on every side; out (stride outStride) already holds in's centre.
// Rewrites the clipped samples of out.
void reconstructHighlights(const MosaicView& in, const std::uint8_t* clipMask, const ClipLevels& levels, float* out,
                           std::ptrdiff_t outStride, HighlightScratch& scratch);

} // namespace ArriRaw::render
