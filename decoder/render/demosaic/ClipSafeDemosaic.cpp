#include "render/demosaic/ClipSafeDemosaic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "render/ClipBox.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

// Neighbours weigh 1 / (edgeSoftness + d)^2 for a square-root difference d from the pixel's own
// sample: a pixel with one neighbour on its own side of a 30:1 edge and three across takes 98 %
// from the one.
constexpr float edgeSoftness = 0.025f;

// How far the tier's value of a missing colour may lie from the edge-aware estimate, as a factor
// either way. Measured on the sample's sun and on scikit-image's photographs made to clip
// (quality_check --exposure 1.5 and 3, tier 5 against the photograph clipped channel by
// channel): replacing the value costs 2.5 and 4.6 dB; 1.25 costs 1.5 and 2.6 dB and leaves the
// sun's rim clean; 1.5 (1.0, 1.7 dB) and 2 (0.55, 0.85 dB) leave pale yellow and cyan dots
// there; 2.5 lets saturated ones back.
constexpr float edgeRatio = 1.25f;

// A weighted mean of positive samples lies within their range, give or take a few roundings:
// where a tier's value lies this far inside the bounds that range puts on edgeRatio's window,
// holding it there changes nothing, and the estimate is not worked out.
constexpr float roundingMargin = 1.0f / 16384;
// Far above the subnormals, where a product's relative rounding is no longer bounded.
constexpr float smallestSample = 1e-30f;
// Added to both sides of a colour ratio, so that near-black samples (4 codes of 4095) give no
// ratios of noise.
constexpr float colourFloor = 1e-3f;
// A pixel near clipped samples is held at or below the largest sample in its own 3x3 (at least
// the full-clip level): the tiers' gradient corrections overshoot there, and one within the whole
// halo would let a fully clipped core take up a risen sample's tint.
constexpr int ceilingRadius = 1;

// Summed-area table of the clip mask over the box round its clipped samples: clipped samples in
// any window in a few reads. Outside the box nothing clipped, so a window is cut to the box.
class ClipCounts {
public:
    ClipCounts(const std::uint8_t* mask, std::ptrdiff_t maskStride, const ClipBox& box, ScratchBuffer<int>& scratch)
        : box_(box), ts_(box.x1 - box.x0 + 1) {
        const int W = box.x1 - box.x0, H = box.y1 - box.y0;
        table_ = scratch.grow(std::size_t(ts_) * (H + 1));
        std::fill_n(table_, ts_, 0);
        for (int y = 0; y < H; ++y) {
            const std::uint8_t* k = mask + (box.y0 + y) * maskStride + box.x0;
            int* above = table_ + y * ts_;
            int* row = above + ts_;
            row[0] = 0;
            int run = 0;
            for (int x = 0; x < W; ++x) {
                run += k[x];
                row[x + 1] = above[x + 1] + run;
            }
        }
    }
    // Whether any sample within r of (X, Y) clipped, for X in [X0, X0 + n) of row Y, into near
    // (1 or 0); false when none in the row's window, near then unset. `columns` holds n + 2r + 1.
    bool anyWithinAlongRow(int X0, int n, int Y, int r, int* columns, std::uint8_t* near) const noexcept {
        const int y0 = std::max(Y - r, box_.y0) - box_.y0, y1 = std::min(Y + r + 1, box_.y1) - box_.y0;
        if (y0 >= y1) return false;
        // columns[j]: clipped samples of those rows left of column X0 - r + j (cut to the box).
        const int* top = table_ + y0 * ts_;
        const int* bottom = table_ + y1 * ts_;
        const int from = X0 - r - box_.x0, count = n + 2 * r + 1;
        const int j0 = std::clamp(-from, 0, count), j1 = std::clamp(ts_ - from, 0, count);
        std::fill(columns, columns + j0, 0);
        for (int j = j0; j < j1; ++j) columns[j] = bottom[from + j] - top[from + j];
        std::fill(columns + j1, columns + count, bottom[ts_ - 1] - top[ts_ - 1]);
        for (int i = 0; i < n; ++i) near[i] = columns[i + 2 * r + 1] > columns[i];
        return true;
    }

private:
    ClipBox box_;
    int ts_;
    int* table_;
};

// Whether the tier's value v of a missing colour, against the pixel's own sample p[0], gives a
// colour that the samples round it hold: each neighbour of that colour (at the offsets) paired
// with the pixel's colour one step beyond it, on the neighbour's own side. A tier that mixes the
// two sides of an edge of extreme contrast gives a colour neither side holds (at the sample's
// sun, green 4.5 times blue where the pairs say 1.3 to 1.6); one that follows a photograph's
// detail next to its whites stays within them, and is left as it is.
bool plausibleColour(const float* p, float v, std::initializer_list<std::ptrdiff_t> offsets) noexcept {
    float lo = std::numeric_limits<float>::max(), hi = 0;
    for (std::ptrdiff_t o : offsets) {
        const float pair = (p[o] + colourFloor) / (p[2 * o] + colourFloor);
        lo = std::min(lo, pair);
        hi = std::max(hi, pair);
    }
    const float colour = (v + colourFloor) / (p[0] + colourFloor);
    return colour >= lo && colour <= hi;
}

// The tier's missing colours of the pixel at mosaic sample (X, Y) held within a factor of
// edgeRatio of an estimate from their nearest samples, each weighted by how close it is to the
// pixel's own sample (square-root domain): across an edge of high contrast the far side counts
// for almost nothing, along a smooth gradient both sides count alike. The tier's result is
// better wherever it is not mixing the two sides of such an edge, so it stays within those
// bounds.
void holdNearEdgeAwareEstimate(const MosaicView& mosaic, int X, int Y, float rgb[3]) {
    const std::ptrdiff_t s = mosaic.stride;
    const float* p = mosaic.data + Y * s + X;
    const int c = mosaic.cfa.colorAt(X, Y);
    auto hold = [&](int k, std::initializer_list<std::ptrdiff_t> offsets) {
        if (plausibleColour(p, rgb[k], offsets)) return;
        float lo = p[*offsets.begin()], hi = lo;
        for (std::ptrdiff_t o : offsets) {
            lo = std::min(lo, p[o]);
            hi = std::max(hi, p[o]);
        }
        if (lo > smallestSample && rgb[k] >= hi * ((1.0f / edgeRatio) * (1 + roundingMargin)) &&
            rgb[k] <= lo * (edgeRatio * (1 - roundingMargin)))
            return;
        const float own = toSquareRoot(p[0]);
        float sum = 0, weights = 0;
        for (std::ptrdiff_t o : offsets) {
            const float d = 1.0f / (edgeSoftness + std::fabs(toSquareRoot(p[o]) - own));
            const float w = d * d;
            sum += w * p[o];
            weights += w;
        }
        const float safe = sum / weights;
        const float a = safe * edgeRatio, b = safe * (1.0f / edgeRatio);
        rgb[k] = std::clamp(rgb[k], std::min(a, b), std::max(a, b));
    };
    if (c == Green) {
        hold(mosaic.cfa.colorAt(X + 1, Y), {-1, 1});
        hold(mosaic.cfa.colorAt(X, Y + 1), {-s, s});
    } else {
        hold(Green, {-1, 1, -s, s});
        hold(2 - c, {-s - 1, -s + 1, s - 1, s + 1});
    }
}

// Clears near[i] where holding pixel X0 + i of row Y (tier values r, g, b) near the estimate
// would change nothing because every channel lies well inside the bounds that the range of the
// 3x3's samples puts on any estimate from them (as inside a clipped area, all at one level).
// A row's worth of min and max, without a branch. `range` holds 2 * (n + 2).
void unsettledNear(const MosaicView& mosaic, int X0, int Y, int n, const float* r, const float* g, const float* b,
                   float* range, std::uint8_t* near) noexcept {
    const float* __restrict up = mosaic.row(Y - 1) + X0 - 1;
    const float* __restrict mid = mosaic.row(Y) + X0 - 1;
    const float* __restrict down = mosaic.row(Y + 1) + X0 - 1;
    float* __restrict columnLo = range;
    float* __restrict columnHi = range + n + 2;
    for (int j = 0; j < n + 2; ++j) {
        columnLo[j] = std::min(std::min(up[j], mid[j]), down[j]);
        columnHi[j] = std::max(std::max(up[j], mid[j]), down[j]);
    }
    constexpr float below = (1.0f / edgeRatio) * (1 + roundingMargin), above = edgeRatio * (1 - roundingMargin);
    for (int i = 0; i < n; ++i) {
        const float lo = std::min(std::min(columnLo[i], columnLo[i + 1]), columnLo[i + 2]);
        const float hi = std::max(std::max(columnHi[i], columnHi[i + 1]), columnHi[i + 2]);
        const float least = std::min(std::min(r[i], g[i]), b[i]), most = std::max(std::max(r[i], g[i]), b[i]);
        near[i] &= std::uint8_t(1 ^ ((lo > smallestSample) & (least >= hi * below) & (most <= lo * above)));
    }
}

// ceiling[i]: the largest mosaic sample within r of (X0 + i, Y), and at least fullClip, for i in
// [0, n): a rebuilt sample may lie above the full-clip level, and a pixel may reach it. Samples outside the clip box are unclipped, below fullClip: only the box is read.
// `columnsMax` holds the box's width.
void windowCeiling(const MosaicView& mosaic, const ClipBox& box, int X0, int n, int Y, int r, float fullClip,
                   float* columnsMax, float* ceiling) noexcept {
    const int w = box.x1 - box.x0;
    std::fill_n(columnsMax, w, fullClip);
    for (int y = std::max(Y - r, box.y0); y < std::min(Y + r + 1, box.y1); ++y) {
        const float* __restrict m = mosaic.row(y) + box.x0;
        for (int j = 0; j < w; ++j) columnsMax[j] = std::max(columnsMax[j], m[j]);
    }
    for (int i = 0; i < n; ++i) {
        const int j0 = std::max(X0 + i - r, box.x0) - box.x0, j1 = std::min(X0 + i + r + 1, box.x1) - box.x0;
        float most = fullClip;
        for (int j = j0; j < j1; ++j) most = std::max(most, columnsMax[j]);
        ceiling[i] = most;
    }
}

} // namespace

void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* mask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, ClipSafeScratch& scratch) {
    const ClipBox box = clippedBox(mask, maskStride, mosaic.width, mosaic.height);
    if (box.empty()) return;
    const ClipCounts clipped(mask, maskStride, box, scratch.counts);
    // Only pixels within halo of the box (mosaic sample X = x + halo) have a clipped sample in
    // their window.
    const ClipBox reached = box.grown(halo);
    const int x0 = std::max(reached.x0 - halo, 0), x1 = std::min(reached.x1 - halo, out.width);
    const int y0 = std::max(reached.y0 - halo, 0), y1 = std::min(reached.y1 - halo, out.height);
    const int n = x1 - x0;
    int* columns = scratch.columns.grow(std::size_t(n + 2 * halo + 1));
    std::uint8_t* nearAny = scratch.near.grow(2 * std::size_t(n));
    std::uint8_t* nearRadius = nearAny + n;
    float* range = scratch.range.grow(2 * std::size_t(n + 2));
    float* ceiling = scratch.ceiling.grow(std::size_t(n) + std::size_t(box.x1 - box.x0));
    float* columnsMax = ceiling + n;
    for (int y = y0; y < y1; ++y) {
        const int Y = y + halo, X0 = x0 + halo;
        if (!clipped.anyWithinAlongRow(X0, n, Y, halo, columns, nearAny)) continue;
        if (clipped.anyWithinAlongRow(X0, n, Y, clipSafeRadius, columns, nearRadius)) {
            unsettledNear(mosaic, X0, Y, n, out.row(0, y) + x0, out.row(1, y) + x0, out.row(2, y) + x0, range,
                          nearRadius);
            forEachSet(nearRadius, 0, n, [&](int i) {
                const int x = x0 + i;
                float rgb[3] = {out.row(0, y)[x], out.row(1, y)[x], out.row(2, y)[x]};
                holdNearEdgeAwareEstimate(mosaic, x + halo, Y, rgb);
                for (int c = 0; c < 3; ++c) out.row(c, y)[x] = rgb[c];
            });
        }
        windowCeiling(mosaic, box, X0, n, Y, ceilingRadius, fullClip, columnsMax, ceiling);
        for (int c = 0; c < 3; ++c) {
            float* __restrict o = out.row(c, y) + x0;
            for (int i = 0; i < n; ++i) o[i] = nearAny[i] ? std::min(o[i], ceiling[i]) : o[i];
        }
    }
}

} // namespace ArriRaw::render
