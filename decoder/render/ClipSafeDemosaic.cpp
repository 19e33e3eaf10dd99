#include "render/ClipSafeDemosaic.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "render/DemosaicSquareRoot.h"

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

} // namespace

void clipSafeDemosaic(const MosaicView& mosaic, const std::uint8_t* mask, std::ptrdiff_t maskStride, int halo,
                      float fullClip, const RgbView& out, std::vector<int>& scratch) {
    const int W = mosaic.width, H = mosaic.height;
    const std::ptrdiff_t s = mosaic.stride;
    // Summed-area table of the mask: clipped samples in any window in four reads.
    const std::ptrdiff_t ts = W + 1;
    scratch.assign(std::size_t(ts) * (H + 1), 0);
    int* table = scratch.data();
    for (int y = 0; y < H; ++y) {
        int run = 0;
        for (int x = 0; x < W; ++x) {
            run += mask[y * maskStride + x];
            table[(y + 1) * ts + x + 1] = table[y * ts + x + 1] + run;
        }
    }
    auto clippedIn = [&](int X, int Y, int r) {
        const int x0 = X - r, y0 = Y - r, x1 = X + r + 1, y1 = Y + r + 1;
        return table[y1 * ts + x1] - table[y0 * ts + x1] - table[y1 * ts + x0] + table[y0 * ts + x0] > 0;
    };
    const float* m = mosaic.data;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int X = x + halo, Y = y + halo;
            if (!clippedIn(X, Y, halo)) continue;
            float rgb[3] = {out.row(0, y)[x], out.row(1, y)[x], out.row(2, y)[x]};
            if (clippedIn(X, Y, clipSafeRadius)) {
                // The pixel's own sample, and each missing colour from its nearest samples, each
                // weighted by how close it is to the pixel's own (square-root domain): across an
                // edge of high contrast the far side counts for almost nothing, along a smooth
                // gradient both sides count alike. The tier's result is better wherever it is not
                // mixing the two sides of such an edge: it stays, held within a factor of
                // edgeRatio of that estimate.
                const float* p = m + Y * s + X;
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
            for (int c = 0; c < 3; ++c) out.row(c, y)[x] = std::min(rgb[c], fullClip);
        }
}

} // namespace ArriRaw::render
