#pragma once
// The residual interpolation of DemosaicResidual.h written as whole-plane passes over the
// products of an arithmetic sample mask, every tap of every window summed as the method states
// it: the reference the row-by-row passes there match to the bit.
#include <cstddef>

#include "render/MosaicTile.h"
#include "render/demosaic/DemosaicResidual.h"

namespace ArriRaw::render {

namespace residualReferenceDetail {
using residualDetail::eps;
using residualDetail::radius;
using residualDetail::samplesBetweenColumns;
using residualDetail::samplesOnSampleColumn;

// One colour's planes and where its raw samples sit (DemosaicResidual.h), with the passes'
// intermediate planes, reused from pass to pass.
struct ResidualPlanes : residualDetail::ResidualPlanes {
    float* h0;
    float* h1;
    float* h2;
    float* h3;
    float* h4;
    float* A;  // the fit's slope and offset
    float* B;
};

// Horizontal window sums of M G, M C, M G G and M G C (M the sample mask) into h1..h4, rows
// [m, H - m) holding samples, columns [m + r, W - m - r). Each row's products are made once per
// sample, into four rows of A's plane (free until the fit), and then summed in window order: the
// same products added in the same order as when each window makes its own. The sum of M itself
// is a count fixed by the column's parity (see sampleCount).
inline void sumSamplesAlongRows(const ResidualPlanes p) {
    constexpr int r = radius;
    const int m = p.m;
    float* __restrict mg = p.A;
    float* __restrict mc = p.A + p.s;
    float* __restrict mgg = p.A + 2 * p.s;
    float* __restrict mgc = p.A + 3 * p.s;
    for (int y = m + ((m & 1) != p.sampleRows); y < p.H - m; y += 2) {
        const float* g = p.G + y * p.s;
        const float* v = p.C + y * p.s;
        const std::ptrdiff_t o = y * p.s;
#pragma GCC ivdep
        for (int x = m; x < p.W - m; ++x) {
            const float mk = p.sampleMask(x, y), gk = g[x], ck = v[x];
            const float mgk = mk * gk;
            mg[x] = mgk;
            mc[x] = mk * ck;
            mgg[x] = mgk * gk;
            mgc[x] = mgk * ck;
        }
#pragma GCC ivdep
        for (int x = m + r; x < p.W - m - r; ++x) {
            float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
            for (int k = -r; k <= r; ++k) {
                s1 += mg[x + k];
                s2 += mc[x + k];
                s3 += mgg[x + k];
                s4 += mgc[x + k];
            }
            p.h1[o + x] = s1;
            p.h2[o + x] = s2;
            p.h3[o + x] = s3;
            p.h4[o + x] = s4;
        }
    }
}

// The fit of row y: vertical sums of the row sums over the window's sample rows (every other
// row, `rows` of them from row y + first), then slope and offset into A and B.
template <int rows>
inline void fitRow(const ResidualPlanes p, int y, int first) {
    constexpr int r = radius;
    constexpr float onColumn = 1.0f / samplesOnSampleColumn<rows>;
    constexpr float between = 1.0f / samplesBetweenColumns<rows>;
    const std::ptrdiff_t s = p.s, o = (y + first) * s;
#pragma GCC ivdep
    for (int x = p.m + r; x < p.W - p.m - r; ++x) {
        float s1 = 0, s2 = 0, s3 = 0, s4 = 0;
        for (int k = 0; k < rows; ++k) {
            const std::ptrdiff_t j = o + 2 * k * s + x;
            s1 += p.h1[j];
            s2 += p.h2[j];
            s3 += p.h3[j];
            s4 += p.h4[j];
        }
        const float n = p.sampleMask(x, y + first) != 0.0f ? onColumn : between;
        const float meanG = s1 * n, meanC = s2 * n;
        const float var = s3 * n - meanG * meanG, cov = s4 * n - meanG * meanC;
        const float a = cov / (var + eps);
        p.A[y * s + x] = a;
        p.B[y * s + x] = meanC - a * meanG;
    }
}

// The guided filter's fit in every window, rows [m + r, H - m - r).
inline void fitWindows(const ResidualPlanes p) {
    constexpr int r = radius;
    for (int y = p.m + r; y < p.H - p.m - r; ++y) {
        if (((y - r) & 1) == p.sampleRows)
            fitRow<r + 1>(p, y, -r);
        else
            fitRow<r>(p, y, -r + 1);
    }
}

// Horizontal window sums of the coefficients into h0 (slope) and h1 (offset).
inline void sumCoefficientsAlongRows(const ResidualPlanes p) {
    constexpr int r = radius;
    const std::ptrdiff_t s = p.s;
    const int m2 = p.m + 2 * r;
    for (int y = p.m + r; y < p.H - p.m - r; ++y)
#pragma GCC ivdep
        for (int x = m2; x < p.W - m2; ++x) {
            float sa = 0, sb = 0;
            for (int k = -r; k <= r; ++k) {
                sa += p.A[y * s + x + k];
                sb += p.B[y * s + x + k];
            }
            p.h0[y * s + x] = sa;
            p.h1[y * s + x] = sb;
        }
}

// The window means of the coefficients (vertical sums of h0/h1) give the tentative estimate
// (into h2) and the raw samples' residual from it (into h3, 0 away from the samples).
inline void tentativeAndResidual(const ResidualPlanes p) {
    constexpr int r = radius;
    constexpr float area = 1.0f / float((2 * r + 1) * (2 * r + 1));
    const std::ptrdiff_t s = p.s;
    const int m2 = p.m + 2 * r;
    for (int y = m2; y < p.H - m2; ++y) {
        const float rowHasSamples = p.rowHasSamples(y);
#pragma GCC ivdep
        for (int x = m2; x < p.W - m2; ++x) {
            float sa = 0, sb = 0;
            for (int k = -r; k <= r; ++k) {
                sa += p.h0[(y + k) * s + x];
                sb += p.h1[(y + k) * s + x];
            }
            const std::ptrdiff_t i = y * s + x;
            const float tentative = (sa * area) * p.G[i] + sb * area;
            p.h2[i] = tentative;
            p.h3[i] = rowHasSamples * p.sampleMask(x, y) * (p.C[i] - tentative);
        }
    }
}

// Bilinear interpolation of the residual ([1/2 1 1/2] along rows into h4, then down columns)
// added to the tentative estimate, and the missing samples moved towards it by `weight`.
inline void blendCorrectedEstimate(const ResidualPlanes p, float weight) {
    const std::ptrdiff_t s = p.s;
    const int m2 = p.m + 2 * radius, m3 = m2 + 1;
    for (int y = m2; y < p.H - m2; ++y)
#pragma GCC ivdep
        for (int x = m3; x < p.W - m3; ++x) {
            const std::ptrdiff_t i = y * s + x;
            p.h4[i] = p.h3[i] + 0.5f * (p.h3[i - 1] + p.h3[i + 1]);
        }
    for (int y = m3; y < p.H - m3; ++y) {
        const float rowHasSamples = p.rowHasSamples(y);
#pragma GCC ivdep
        for (int x = m3; x < p.W - m3; ++x) {
            const std::ptrdiff_t i = y * s + x;
            const float residual = p.h4[i] + 0.5f * (p.h4[i - s] + p.h4[i + s]);
            const float estimate = p.h2[i] + residual;
            p.C[i] += (1.0f - rowHasSamples * p.sampleMask(x, y)) * (weight * (estimate - p.C[i]));
        }
    }
}

} // namespace residualReferenceDetail

// blendResidualInterpolation's twin, for its tests: the same arguments and results.
inline void blendResidualInterpolationReference(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                     float* const rgb[3], float* const work[7], int m,
                                                     float weight) {
    using namespace residualReferenceDetail;
    for (int c : {Red, Blue}) {
        const ResidualPlanes p{{.W = W, .H = H, .s = s, .m = m, .greenParity = cfa.greenParity,
                                .sampleRows = cfa.rowColor[0] == c ? 0 : 1, .G = rgb[Green], .C = rgb[c]},
                               work[0], work[1], work[2], work[3], work[4], work[5], work[6]};
        sumSamplesAlongRows(p);
        fitWindows(p);
        sumCoefficientsAlongRows(p);
        tentativeAndResidual(p);
        blendCorrectedEstimate(p, weight);
    }
}

} // namespace ArriRaw::render
