#include "render/demosaic/ClipSafeDemosaic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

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

// Summed-area table of the clip mask: clipped samples in any window in four reads.
class ClipCounts {
public:
    ClipCounts(const std::uint8_t* mask, std::ptrdiff_t maskStride, int W, int H, std::vector<int>& scratch)
        : ts_(W + 1) {
        scratch.assign(std::size_t(ts_) * (H + 1), 0);
        table_ = scratch.data();
        for (int y = 0; y < H; ++y) {
            int run = 0;
            for (int x = 0; x < W; ++x) {
                run += mask[y * maskStride + x];
                table_[(y + 1) * ts_ + x + 1] = table_[y * ts_ + x + 1] + run;
            }
        }
    }
    // Whether any sample within r of (X, Y) clipped.
    bool anyWithin(int X, int Y, int r) const noexcept {
        const int x0 = X - r, y0 = Y - r, x1 = X + r + 1, y1 = Y + r + 1;
        return table_[y1 * ts_ + x1] - table_[y0 * ts_ + x1] - table_[y1 * ts_ + x0] + table_[y0 * ts_ + x0] > 0;
    }

private:
    std::ptrdiff_t ts_;
    int* table_;
};

// The tier's missing colours of the pixel at mosaic sample (X, Y) held within a factor of
// edgeRatio of an estimate from their nearest samples, each weighted by how close it is to the
// pixel's own sample (square-root domain): across an edge of high contrast the far side counts
// for almost nothing, along a smooth gradient both sides count alike. The tier's result is better
// wherever it is not mixing the two sides of such an edge, so it stays within those bounds.
void holdNearEdgeAwareEstimate(const MosaicView& mosaic, int X, int Y, float rgb[3]) {
    const std::ptrdiff_t s = mosaic.stride;
    const float* p = mosaic.data + Y * s + X;
    const int c = mosaic.cfa.colorAt(X, Y);
    const float own = toSquareRoot(p[0]);
    auto mean = [&](std::initializer_list<std::ptrdiff_t> offsets) {
        float sum = 0, weights = 0;
        for (std::ptrdiff_t o : offsets) {
            const float r = toSquareRoot(p[o]);
            const float d = 1.0f / (edgeSoftness + std::fabs(r - own));
            const float w = d * d;
            sum += w * p[o];
            weights += w;
        }
        return sum / weights;
    };
    float safe[3];
    safe[c] = p[0];
    if (c == Green) {
        safe[mosaic.cfa.colorAt(X + 1, Y)] = mean({-1, 1});
        safe[mosaic.cfa.colorAt(X, Y + 1)] = mean({-s, s});
    } else {
        safe[Green] = mean({-1, 1, -s, s});
        safe[2 - c] = mean({-s - 1, -s + 1, s - 1, s + 1});
    }
    for (int k = 0; k < 3; ++k) {
        if (k == c) continue;
        const float a = safe[k] * edgeRatio, b = safe[k] * (1.0f / edgeRatio);
        rgb[k] = std::clamp(rgb[k], std::min(a, b), std::max(a, b));
    }
}

} // namespace

void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* mask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, std::vector<int>& scratch) {
    const ClipCounts clipped(mask, maskStride, mosaic.width, mosaic.height, scratch);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int X = x + halo, Y = y + halo;
            if (!clipped.anyWithin(X, Y, halo)) continue;
            float rgb[3] = {out.row(0, y)[x], out.row(1, y)[x], out.row(2, y)[x]};
            if (clipped.anyWithin(X, Y, clipSafeRadius)) holdNearEdgeAwareEstimate(mosaic, X, Y, rgb);
            for (int c = 0; c < 3; ++c) out.row(c, y)[x] = std::min(rgb[c], fullClip);
        }
}

} // namespace ArriRaw::render
