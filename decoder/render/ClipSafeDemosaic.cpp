#include "render/ClipSafeDemosaic.h"

#include <algorithm>

#include "render/DemosaicSquareRoot.h"

namespace ArriRaw::render {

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
                float best = 0;
                for (int qy = Y - 1; qy <= Y; ++qy)
                    for (int qx = X - 1; qx <= X; ++qx) {
                        float lo = 0, hi = 0, quad[3] = {0, 0, 0};
                        for (int k = 0; k < 4; ++k) {
                            const int sx = qx + (k & 1), sy = qy + (k >> 1);
                            const float v = m[sy * s + sx];
                            const float r = toSquareRoot(v);
                            lo = k ? std::min(lo, r) : r;
                            hi = k ? std::max(hi, r) : r;
                            const int c = mosaic.cfa.colorAt(sx, sy);
                            quad[c] += c == Green ? 0.5f * v : v;
                        }
                        if ((qy == Y - 1 && qx == X - 1) || hi - lo < best) {
                            best = hi - lo;
                            std::copy(quad, quad + 3, rgb);
                        }
                    }
            }
            for (int c = 0; c < 3; ++c) out.row(c, y)[x] = std::min(rgb[c], fullClip);
        }
}

} // namespace ArriRaw::render
