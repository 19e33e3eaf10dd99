#include "render/demosaic/ClipSafeDemosaic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// Summed-area table of the clip mask over the box round its clipped samples: clipped samples in
// any window in four reads. Outside the box nothing clipped, so a window is cut to the box.
class ClipCounts {
public:
    ClipCounts(const std::uint8_t* mask, std::ptrdiff_t maskStride, const ClipBox& box, std::vector<int>& scratch)
        : box_(box), ts_(box.x1 - box.x0 + 1) {
        const int W = box.x1 - box.x0, H = box.y1 - box.y0;
        scratch.resize(std::size_t(ts_) * (H + 1));
        table_ = scratch.data();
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
    // Whether any sample within r of (X, Y) clipped.
    bool anyWithin(int X, int Y, int r) const noexcept {
        const int x0 = std::max(X - r, box_.x0) - box_.x0, x1 = std::min(X + r + 1, box_.x1) - box_.x0;
        const int y0 = std::max(Y - r, box_.y0) - box_.y0, y1 = std::min(Y + r + 1, box_.y1) - box_.y0;
        if (x0 >= x1 || y0 >= y1) return false;
        return table_[y1 * ts_ + x1] - table_[y0 * ts_ + x1] - table_[y1 * ts_ + x0] + table_[y0 * ts_ + x0] > 0;
    }

private:
    ClipBox box_;
    std::ptrdiff_t ts_;
    int* table_;
};

// The mosaic's samples in the square-root domain over a box, each worked out once for the
// several pixels that read it.
struct RootPlane {
    const float* data;  // sample (X, Y) at data[(Y - box.y0) * stride + X - box.x0]
    std::ptrdiff_t stride;
    ClipBox box;
    const float* at(int X, int Y) const noexcept { return data + (Y - box.y0) * stride + (X - box.x0); }
};

RootPlane rootsOver(const MosaicView& mosaic, const ClipBox& box, std::vector<float>& scratch) {
    if (box.empty()) return {scratch.data(), 0, box};
    const std::ptrdiff_t w = box.x1 - box.x0;
    scratch.resize(std::size_t(w) * std::size_t(box.y1 - box.y0));
    for (int Y = box.y0; Y < box.y1; ++Y) {
        const float* __restrict m = mosaic.row(Y) + box.x0;
        float* __restrict r = scratch.data() + (Y - box.y0) * w;
        for (std::ptrdiff_t x = 0; x < w; ++x) r[x] = toSquareRoot(m[x]);
    }
    return {scratch.data(), w, box};
}

// The tier's missing colours of the pixel at mosaic sample (X, Y) held within a factor of
// edgeRatio of an estimate from their nearest samples, each weighted by how close it is to the
// pixel's own sample (square-root domain, from roots): across an edge of high contrast the far
// side counts for almost nothing, along a smooth gradient both sides count alike. The tier's
// result is better wherever it is not mixing the two sides of such an edge, so it stays within
// those bounds.
void holdNearEdgeAwareEstimate(const MosaicView& mosaic, const RootPlane& roots, int X, int Y, float rgb[3]) {
    const std::ptrdiff_t s = mosaic.stride, rs = roots.stride;
    const float* p = mosaic.data + Y * s + X;
    const float* q = roots.at(X, Y);
    const int c = mosaic.cfa.colorAt(X, Y);
    const float own = q[0];
    // Offsets into the mosaic and into the roots, the same neighbours.
    struct Offset {
        std::ptrdiff_t mosaic, root;
    };
    auto mean = [&](std::initializer_list<Offset> offsets) {
        float sum = 0, weights = 0;
        for (Offset o : offsets) {
            const float d = 1.0f / (edgeSoftness + std::fabs(q[o.root] - own));
            const float w = d * d;
            sum += w * p[o.mosaic];
            weights += w;
        }
        return sum / weights;
    };
    float safe[3];
    safe[c] = p[0];
    if (c == Green) {
        safe[mosaic.cfa.colorAt(X + 1, Y)] = mean({{-1, -1}, {1, 1}});
        safe[mosaic.cfa.colorAt(X, Y + 1)] = mean({{-s, -rs}, {s, rs}});
    } else {
        safe[Green] = mean({{-1, -1}, {1, 1}, {-s, -rs}, {s, rs}});
        safe[2 - c] = mean({{-s - 1, -rs - 1}, {-s + 1, -rs + 1}, {s - 1, rs - 1}, {s + 1, rs + 1}});
    }
    for (int k = 0; k < 3; ++k) {
        if (k == c) continue;
        const float a = safe[k] * edgeRatio, b = safe[k] * (1.0f / edgeRatio);
        rgb[k] = std::clamp(rgb[k], std::min(a, b), std::max(a, b));
    }
}

} // namespace

void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* mask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, ClipSafeScratch& scratch) {
    const ClipBox box = clippedBox(mask, maskStride, mosaic.width, mosaic.height);
    if (box.empty()) return;
    const ClipCounts clipped(mask, maskStride, box, scratch.counts);
    // Only pixels within halo of the box (mosaic sample X = x + halo) have a clipped sample in
    // their window; those within clipSafeRadius of it read their neighbours' roots (none may be).
    const ClipBox reached = box.grown(halo);
    const int x0 = std::max(reached.x0 - halo, 0), x1 = std::min(reached.x1 - halo, out.width);
    const int y0 = std::max(reached.y0 - halo, 0), y1 = std::min(reached.y1 - halo, out.height);
    const ClipBox read = box.grown(clipSafeRadius + 1);
    const RootPlane roots = rootsOver(mosaic,
                                      {std::max(read.x0, x0 + halo - 1), std::max(read.y0, y0 + halo - 1),
                                       std::min(read.x1, x1 + halo + 1), std::min(read.y1, y1 + halo + 1)},
                                      scratch.roots);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int X = x + halo, Y = y + halo;
            if (!clipped.anyWithin(X, Y, halo)) continue;
            float rgb[3] = {out.row(0, y)[x], out.row(1, y)[x], out.row(2, y)[x]};
            if (clipped.anyWithin(X, Y, clipSafeRadius)) holdNearEdgeAwareEstimate(mosaic, roots, X, Y, rgb);
            for (int c = 0; c < 3; ++c) out.row(c, y)[x] = std::min(rgb[c], fullClip);
        }
}

} // namespace ArriRaw::render
