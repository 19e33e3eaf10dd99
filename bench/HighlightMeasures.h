// Colour error in and round clipped highlights, against an unclipped truth. Both images are
// linear camera RGB, taken as linear Rec.709 with a D65 white (camera RGB 1, 1, 1 is neutral)
// and already divided by the same white, so that the truth's own white is L* 100.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "BenchImage.h"

namespace bench {

struct Lab {
    double L, a, b;
};

// CIELAB of linear Rec.709 RGB (negative components taken as 0); D65 white = RGB 1, 1, 1.
Lab labFromLinear(const float* rgb);
// CIEDE2000 with kL = kC = kH = 1.
double ciede2000(const Lab& x, const Lab& y);

// Per pixel of the frame: 0 unclipped, 1 some channel of the mosaic clipped there, 2 every channel.
enum Clip : std::uint8_t { Unclipped = 0, SomeClipped = 1, AllClipped = 2 };

struct HighlightScores {
    double deltaE = 0;    // mean CIEDE2000 over clipped pixels (some or all)
    double deltaEPart = 0;  // the same over the pixels where some channel clipped but not every one
    double deltaL = 0;    // mean L*(decoded) - L*(truth) there
    double hueError = 0;  // mean |hue angle difference|, degrees, over the clipped pixels whose truth has C* >= 5
    double tint = 0;      // mean C*/L* of the decoded pixels where every channel clipped, %; NaN if there are none
    double zipper = 0;    // 2-pixel chroma energy in the band round clipped areas, decoded minus truth
};

// Scores of `decoded` against `truth` (same size) on `clip`, leaving out an 8-pixel border.
HighlightScores scoreHighlights(const Rgb& truth, const Rgb& decoded, const std::vector<std::uint8_t>& clip);

} // namespace bench
