#pragma once
// Residual interpolation of red and blue around a complete green plane (after Kiku, Monno,
// Tanaka and Okutomi, 2013): in every 7x7 window a guided filter fits C ~ a * G + b to the raw C
// samples, the fitted coefficients are averaged over the window around each pixel, and the
// tentative a * G + b is corrected by the bilinearly interpolated residual C - (a * G + b) of the
// raw samples. The fit follows local colour ratio and colour difference at once, where colour
// differences assume the ratio is 1. The result is blended with the red and blue already in the
// planes by `weight`; raw samples stay as they are.
//
// Written as whole-plane passes without per-site branches (the raw samples are picked by an
// arithmetic mask), so the same code serves the fast kernels and their reference twins.
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace residualDetail {
inline constexpr int radius = 3;       // the windows are 7x7
inline constexpr float eps = 1e-4f;    // regularises the fit's slope in flat windows
} // namespace residualDetail

// Margins: green is valid from m in; red and blue are replaced from m + residualReach in.
inline constexpr int residualReach = 2 * residualDetail::radius + 1;

// rgb: raw red/blue at their sites, complete green and a first red/blue estimate from margin m;
// work: 7 planes of the buffer's size.
ARRIRAW_FORCE_INLINE void blendResidualInterpolation(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                     float* const rgb[3], float* const work[7], int m,
                                                     float weight) {
    using namespace residualDetail;
    constexpr int r = radius;
    const float* G = rgb[Green];
    for (int c : {Red, Blue}) {
        float* C = rgb[c];
        // On a row holding samples of c they sit where (x + y + greenParity) is odd: the mask
        // is 1 there and 0 elsewhere; rows of the other parity hold none.
        const int gp = cfa.greenParity;
        auto sampleMask = [gp](int x, int y) { return float((x + y + gp) & 1); };
        float* h0 = work[0];  // horizontal window sums of M, M G, M C, M G G, M G C
        float* h1 = work[1];
        float* h2 = work[2];
        float* h3 = work[3];
        float* h4 = work[4];
        float* A = work[5];
        float* B = work[6];
        // Only rows of one parity hold samples of c.
        const int sampleRows = cfa.rowColor[0] == c ? 0 : 1;
        // Horizontal sums, rows [m, H - m) holding samples, columns [m + r, W - m - r).
        for (int y = m + ((m & 1) != sampleRows); y < H - m; y += 2) {
            const float* g = G + y * s;
            const float* v = C + y * s;
            const std::ptrdiff_t o = y * s;
#pragma GCC ivdep
            for (int x = m + r; x < W - m - r; ++x) {
                float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
                for (int k = -r; k <= r; ++k) {
                    const float mk = sampleMask(x + k, y), gk = g[x + k], ck = v[x + k];
                    const float mg = mk * gk;
                    s0 += mk;
                    s1 += mg;
                    s2 += mk * ck;
                    s3 += mg * gk;
                    s4 += mg * ck;
                }
                h0[o + x] = s0;
                h1[o + x] = s1;
                h2[o + x] = s2;
                h3[o + x] = s3;
                h4[o + x] = s4;
            }
        }
        // Vertical sums over the window's sample rows (every other row, `rows` of them from
        // row y + first) and the fit, rows [m + r, H - m - r).
        auto fitRow = [&]<int rows>(int y, int first) {
            const std::ptrdiff_t o = (y + first) * s;
#pragma GCC ivdep
            for (int x = m + r; x < W - m - r; ++x) {
                float s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
                for (int k = 0; k < rows; ++k) {
                    const std::ptrdiff_t j = o + 2 * k * s + x;
                    s0 += h0[j];
                    s1 += h1[j];
                    s2 += h2[j];
                    s3 += h3[j];
                    s4 += h4[j];
                }
                // The window holds at least (r or r + 1)^2 raw samples of c, so s0 > 0.
                const float n = 1.0f / s0;
                const float meanG = s1 * n, meanC = s2 * n;
                const float var = s3 * n - meanG * meanG, cov = s4 * n - meanG * meanC;
                const float a = cov / (var + eps);
                A[y * s + x] = a;
                B[y * s + x] = meanC - a * meanG;
            }
        };
        for (int y = m + r; y < H - m - r; ++y) {
            if (((y - r) & 1) == sampleRows)
                fitRow.template operator()<r + 1>(y, -r);
            else
                fitRow.template operator()<r>(y, -r + 1);
        }
        // Window means of the coefficients: horizontal into h0/h1 ...
        const int m2 = m + 2 * r;
        for (int y = m + r; y < H - m - r; ++y)
#pragma GCC ivdep
            for (int x = m2; x < W - m2; ++x) {
                float sa = 0, sb = 0;
                for (int k = -r; k <= r; ++k) {
                    sa += A[y * s + x + k];
                    sb += B[y * s + x + k];
                }
                h0[y * s + x] = sa;
                h1[y * s + x] = sb;
            }
        // ... then vertical; the tentative estimate (h2) and the raw samples' residual (h3).
        constexpr float area = 1.0f / float((2 * r + 1) * (2 * r + 1));
        for (int y = m2; y < H - m2; ++y) {
            const float rowHasSamples = (y & 1) == sampleRows ? 1.0f : 0.0f;
#pragma GCC ivdep
            for (int x = m2; x < W - m2; ++x) {
                float sa = 0, sb = 0;
                for (int k = -r; k <= r; ++k) {
                    sa += h0[(y + k) * s + x];
                    sb += h1[(y + k) * s + x];
                }
                const std::ptrdiff_t i = y * s + x;
                const float tentative = (sa * area) * G[i] + sb * area;
                h2[i] = tentative;
                h3[i] = rowHasSamples * sampleMask(x, y) * (C[i] - tentative);
            }
        }
        // Bilinear interpolation of the residual ([1/2 1 1/2] each way) and the blend.
        const int m3 = m2 + 1;
        for (int y = m2; y < H - m2; ++y)
#pragma GCC ivdep
            for (int x = m3; x < W - m3; ++x) {
                const std::ptrdiff_t i = y * s + x;
                h4[i] = h3[i] + 0.5f * (h3[i - 1] + h3[i + 1]);
            }
        for (int y = m3; y < H - m3; ++y) {
            const float rowHasSamples = (y & 1) == sampleRows ? 1.0f : 0.0f;
#pragma GCC ivdep
            for (int x = m3; x < W - m3; ++x) {
                const std::ptrdiff_t i = y * s + x;
                const float residual = h4[i] + 0.5f * (h4[i - s] + h4[i + s]);
                const float estimate = h2[i] + residual;
                C[i] += (1.0f - rowHasSamples * sampleMask(x, y)) * (weight * (estimate - C[i]));
            }
        }
    }
}

static_assert(residualReach == 2 * residualDetail::radius + 1);

} // namespace ArriRaw::render
