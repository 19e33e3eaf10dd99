#include "render/Sharpen.h"

#include <algorithm>
#include <cstddef>

namespace ArriRaw::render {

float sharpenAmount(int sharpness) noexcept {
    const int s = std::clamp(sharpness, 1, 100);
    return 0.6f * float(s) / 100.0f;
}

void unsharpMask(const float* src, std::ptrdiff_t srcStride, int sx0, int sy0, int sw, int sh, float* dst,
                 std::ptrdiff_t dstStride, int dx0, int dy0, int dw, int dh, float amount, float* scratch) noexcept {
    constexpr float k[5] = {1.0f / 16, 4.0f / 16, 6.0f / 16, 4.0f / 16, 1.0f / 16};
    // Vertical pass over the whole source width for the destination rows.
    for (int y = 0; y < dh; ++y) {
        float* o = scratch + std::ptrdiff_t(y) * sw;
        for (int x = 0; x < sw; ++x) o[x] = 0.0f;
        for (int t = 0; t < 5; ++t) {
            const int fy = std::clamp(dy0 + y + t - 2, sy0, sy0 + sh - 1);
            const float* s = src + std::ptrdiff_t(fy - sy0) * srcStride;
            for (int x = 0; x < sw; ++x) o[x] += k[t] * s[x];
        }
    }
    // Horizontal pass and the mask.
    for (int y = 0; y < dh; ++y) {
        const float* v = scratch + std::ptrdiff_t(y) * sw;
        const float* s = src + std::ptrdiff_t(dy0 + y - sy0) * srcStride;
        float* o = dst + std::ptrdiff_t(y) * dstStride;
        // Columns whose five taps all lie inside take the branch-free (vectorised) loop; the
        // same sum, in the same order, as the clamped loop at the edges.
        const int inner0 = std::clamp(sx0 + 2 - dx0, 0, dw), inner1 = std::clamp(sx0 + sw - 2 - dx0, inner0, dw);
        auto edge = [&](int x) {
            const int fx = dx0 + x;
            float blur = 0;
            for (int t = 0; t < 5; ++t) blur += k[t] * v[std::clamp(fx + t - 2, sx0, sx0 + sw - 1) - sx0];
            const float c = s[fx - sx0];
            o[x] = c + amount * (c - blur);
        };
        for (int x = 0; x < inner0; ++x) edge(x);
        const float* vc = v + (dx0 - sx0);
        const float* sc = s + (dx0 - sx0);
        for (int x = inner0; x < inner1; ++x) {
            float blur = 0;
            blur += k[0] * vc[x - 2];
            blur += k[1] * vc[x - 1];
            blur += k[2] * vc[x];
            blur += k[3] * vc[x + 1];
            blur += k[4] * vc[x + 2];
            const float c = sc[x];
            o[x] = c + amount * (c - blur);
        }
        for (int x = inner1; x < dw; ++x) edge(x);
    }
}

} // namespace ArriRaw::render
