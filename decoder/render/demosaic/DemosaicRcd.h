#pragma once
// Ratio Corrected Demosaicing (L. Sanz Rodriguez, 2017) on buffer-sized planes, shared by tier 4
// and the refined tier 5. Directional discrimination from squared high-pass responses, green
// from ratio-corrected cardinal estimates blended by that discrimination, red and blue from
// gradient-weighted colour differences along diagonals and then cardinals. Everything is
// inlined into each kernel variant (baseline, AVX2, reference).
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Mosaic samples RCD needs around a valid output pixel.
inline constexpr int rcdMargin = 10;

// Halo of the refined tier built on RCD (DemosaicRefined.cpp).
inline constexpr int refinedHalo = rcdMargin + 8;

// Scratch planes (DemosaicScratch) the RCD kernels use: rgb in the first three.
inline constexpr int rcdPlaneCount = 9;

namespace rcdDetail {

inline constexpr float eps = 1e-5f, epsSq = 1e-10f;

ARRIRAW_FORCE_INLINE float sq(float v) {
    return v * v;
}

// Squared 1-D high pass [1 -3 -1 6 -1 -3 1] along offset d.
ARRIRAW_FORCE_INLINE float highPass(const float* m, std::ptrdiff_t i, std::ptrdiff_t d) {
    return sq((m[i - 3 * d] - m[i - d] - m[i + d] + m[i + 3 * d]) - 3.0f * (m[i - 2 * d] + m[i + 2 * d]) + 6.0f * m[i]);
}

ARRIRAW_FORCE_INLINE void highPassRow(const float* __restrict m, float* __restrict out, int x0, int x1,
                                      std::ptrdiff_t d) {
    for (int x = x0; x < x1; ++x) out[x] = highPass(m, x, d);
}

ARRIRAW_FORCE_INLINE float lowPass(const float* m, std::ptrdiff_t i, std::ptrdiff_t s) {
    const float v = m[i] + 0.5f * (m[i - s] + m[i + s] + m[i - 1] + m[i + 1]) +
                    0.25f * (m[i - s - 1] + m[i - s + 1] + m[i + s - 1] + m[i + s + 1]);
    return v > 0.0f ? v : 0.0f;  // the ratios below need non-negative signals
}

ARRIRAW_FORCE_INLINE float discrimination(const float* dir, std::ptrdiff_t i, std::ptrdiff_t s) {
    const float central = dir[i];
    const float neighbourhood = 0.25f * (dir[i - s - 1] + dir[i - s + 1] + dir[i + s - 1] + dir[i + s + 1]);
    return std::fabs(0.5f - central) < std::fabs(0.5f - neighbourhood) ? neighbourhood : central;
}

ARRIRAW_FORCE_INLINE float greenAtColor(const float* m, const float* lpf, const float* vh, std::ptrdiff_t i,
                                         std::ptrdiff_t s) {
    const float disc = discrimination(vh, i, s);
    const std::ptrdiff_t s2 = 2 * s, s3 = 3 * s, s4 = 4 * s;
    const float nGrad = eps + std::fabs(m[i - s] - m[i + s]) + std::fabs(m[i] - m[i - s2]) +
                        std::fabs(m[i - s] - m[i - s3]) + std::fabs(m[i - s2] - m[i - s4]);
    const float sGrad = eps + std::fabs(m[i - s] - m[i + s]) + std::fabs(m[i] - m[i + s2]) +
                        std::fabs(m[i + s] - m[i + s3]) + std::fabs(m[i + s2] - m[i + s4]);
    const float wGrad = eps + std::fabs(m[i - 1] - m[i + 1]) + std::fabs(m[i] - m[i - 2]) +
                        std::fabs(m[i - 1] - m[i - 3]) + std::fabs(m[i - 2] - m[i - 4]);
    const float eGrad = eps + std::fabs(m[i - 1] - m[i + 1]) + std::fabs(m[i] - m[i + 2]) +
                        std::fabs(m[i + 1] - m[i + 3]) + std::fabs(m[i + 2] - m[i + 4]);
    const float l = lpf[i];
    const float nEst = m[i - s] * (1.0f + (l - lpf[i - s2]) / (eps + l + lpf[i - s2]));
    const float sEst = m[i + s] * (1.0f + (l - lpf[i + s2]) / (eps + l + lpf[i + s2]));
    const float wEst = m[i - 1] * (1.0f + (l - lpf[i - 2]) / (eps + l + lpf[i - 2]));
    const float eEst = m[i + 1] * (1.0f + (l - lpf[i + 2]) / (eps + l + lpf[i + 2]));
    const float vEst = (sGrad * nEst + nGrad * sEst) / (nGrad + sGrad);
    const float hEst = (wGrad * eEst + eGrad * wEst) / (eGrad + wGrad);
    return disc * hEst + (1.0f - disc) * vEst;
}

// Missing colour c at a red/blue site from the diagonals, where c is raw.
ARRIRAW_FORCE_INLINE float oppositeAtColor(const float* c, const float* g, const float* pq, std::ptrdiff_t i,
                                            std::ptrdiff_t s) {
    const float disc = discrimination(pq, i, s);
    const std::ptrdiff_t p = s + 1, q = s - 1;
    const float nwGrad =
        eps + std::fabs(c[i - p] - c[i + p]) + std::fabs(c[i - p] - c[i - 3 * p]) + std::fabs(g[i] - g[i - 2 * p]);
    const float neGrad =
        eps + std::fabs(c[i - q] - c[i + q]) + std::fabs(c[i - q] - c[i - 3 * q]) + std::fabs(g[i] - g[i - 2 * q]);
    const float swGrad =
        eps + std::fabs(c[i - q] - c[i + q]) + std::fabs(c[i + q] - c[i + 3 * q]) + std::fabs(g[i] - g[i + 2 * q]);
    const float seGrad =
        eps + std::fabs(c[i - p] - c[i + p]) + std::fabs(c[i + p] - c[i + 3 * p]) + std::fabs(g[i] - g[i + 2 * p]);
    const float nwEst = c[i - p] - g[i - p], seEst = c[i + p] - g[i + p];
    const float neEst = c[i - q] - g[i - q], swEst = c[i + q] - g[i + q];
    const float pEst = (nwGrad * seEst + seGrad * nwEst) / (nwGrad + seGrad);
    const float qEst = (neGrad * swEst + swGrad * neEst) / (neGrad + swGrad);
    return g[i] + (1.0f - disc) * pEst + disc * qEst;
}

// Colour c at a green site from cardinal colour differences.
ARRIRAW_FORCE_INLINE float colorAtGreen(const float* c, const float* g, const float* vh, std::ptrdiff_t i,
                                         std::ptrdiff_t s) {
    const float disc = discrimination(vh, i, s);
    const std::ptrdiff_t s2 = 2 * s, s3 = 3 * s;
    const float g0 = g[i];
    const float n1 = eps + std::fabs(g0 - g[i - s2]), s1 = eps + std::fabs(g0 - g[i + s2]);
    const float w1 = eps + std::fabs(g0 - g[i - 2]), e1 = eps + std::fabs(g0 - g[i + 2]);
    const float snAbs = eps + std::fabs(c[i - s] - c[i + s]), ewAbs = eps + std::fabs(c[i - 1] - c[i + 1]);
    const float nGrad = n1 + snAbs + std::fabs(c[i - s] - c[i - s3]);
    const float sGrad = s1 + snAbs + std::fabs(c[i + s] - c[i + s3]);
    const float wGrad = w1 + ewAbs + std::fabs(c[i - 1] - c[i - 3]);
    const float eGrad = e1 + ewAbs + std::fabs(c[i + 1] - c[i + 3]);
    const float nEst = c[i - s] - g[i - s], sEst = c[i + s] - g[i + s];
    const float wEst = c[i - 1] - g[i - 1], eEst = c[i + 1] - g[i + 1];
    const float vEst = (nGrad * sEst + sGrad * nEst) / (nGrad + sGrad);
    const float hEst = (eGrad * wEst + wGrad * eEst) / (eGrad + wGrad);
    return g0 + (1.0f - disc) * vEst + disc * hEst;
}

} // namespace rcdDetail

// RCD's red and blue around a green plane valid from margin m - 2 in: red at blue and blue at
// red from margin m, then both at green sites from margin m + 3. vh and pq: the cardinal and
// diagonal discrimination; tmp: one row.
template <bool Reference>
ARRIRAW_FORCE_INLINE void rcdRedBlue(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s, float* const rgb[3],
                                     const float* vh, const float* pq, float* tmp, int m) {
    using namespace rcdDetail;
    for (int y = m; y < H - m; ++y) {
        const int c = 2 - cfa.rowColor[y & 1];
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[c] + y * s, tmp,
                             [&](int x) { return oppositeAtColor(rgb[c], rgb[Green], pq, y * s + x, s); });
    }
    m += 3;
    for (int y = m; y < H - m; ++y)
        for (int c : {Red, Blue})
            fillSites<Reference>(cfa, y, m, W - m, true, rgb[c] + y * s, tmp,
                                 [&](int x) { return colorAtGreen(rgb[c], rgb[Green], vh, y * s + x, s); });
}

// Where rcdPlanes leaves the discrimination planes and its row of scratch (planes after the
// caller's three).
inline constexpr int rcdVhPlane = 5, rcdPqPlane = 7, rcdTmpPlane = 8;

namespace rcdDetail {

// Raw samples into their own planes, zero elsewhere.
ARRIRAW_FORCE_INLINE void splitSamples(const MosaicView& in, float* const rgb[3]) {
    const int W = in.width;
    const std::ptrdiff_t s = in.stride;
    for (int y = 0; y < in.height; ++y) {
        for (int c = 0; c < 3; ++c) std::fill_n(rgb[c] + y * s, W, 0.0f);
        for (int x0 = 0; x0 < 2; ++x0) {
            float* d = rgb[in.cfa.colorAt(x0, y)] + y * s;
            const float* r = in.data + y * s;
            for (int x = x0; x < W; x += 2) d[x] = r[x];
        }
    }
}

// Step 1: vertical / horizontal discrimination into vh (margin 4); hpfV and hpfH hold the high
// passes.
ARRIRAW_FORCE_INLINE void cardinalDiscrimination(const MosaicView& in, float* hpfV, float* hpfH, float* vh) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const float* m = in.data;
    for (int y = 3; y < H - 3; ++y) {
        highPassRow(m + y * s, hpfV + y * s, 3, W - 3, s);
        highPassRow(m + y * s, hpfH + y * s, 3, W - 3, 1);
    }
    for (int y = 4; y < H - 4; ++y)
        for (int x = 4; x < W - 4; ++x) {
            const std::ptrdiff_t i = y * s + x;
            const float v = std::max(epsSq, hpfV[i - s] + hpfV[i] + hpfV[i + s]);
            const float h = std::max(epsSq, hpfH[i - 1] + hpfH[i] + hpfH[i + 1]);
            vh[i] = v / (v + h);
        }
}

// Step 2: low pass of the mosaic (margin 1).
ARRIRAW_FORCE_INLINE void lowPassMosaic(const MosaicView& in, float* lpf) {
    const std::ptrdiff_t s = in.stride;
    for (int y = 1; y < in.height - 1; ++y)
        for (int x = 1; x < in.width - 1; ++x) lpf[y * s + x] = lowPass(in.data, y * s + x, s);
}

// Step 3: green at red and blue sites (margin 5).
template <bool Reference>
ARRIRAW_FORCE_INLINE void greenAtColorSites(const MosaicView& in, const float* lpf, const float* vh, float* green,
                                             float* tmp) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const float* m = in.data;
    for (int y = 5; y < H - 5; ++y)
        fillSites<Reference>(in.cfa, y, 5, W - 5, false, green + y * s, tmp,
                             [&](int x) { return greenAtColor(m, lpf, vh, y * s + x, s); });
}

// Steps 4.0-4.1: diagonal discrimination into pq (margin 4); hpfP and hpfQ hold the high passes.
ARRIRAW_FORCE_INLINE void diagonalDiscrimination(const MosaicView& in, float* hpfP, float* hpfQ, float* pq) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const float* m = in.data;
    for (int y = 3; y < H - 3; ++y) {
        highPassRow(m + y * s, hpfP + y * s, 3, W - 3, s + 1);
        highPassRow(m + y * s, hpfQ + y * s, 3, W - 3, s - 1);
    }
    for (int y = 4; y < H - 4; ++y)
        for (int x = 4; x < W - 4; ++x) {
            const std::ptrdiff_t i = y * s + x;
            const float p = std::max(epsSq, hpfP[i - s - 1] + hpfP[i] + hpfP[i + s + 1]);
            const float q = std::max(epsSq, hpfQ[i - s + 1] + hpfQ[i] + hpfQ[i + s - 1]);
            pq[i] = p / (p + q);
        }
}

} // namespace rcdDetail

// Fills rgb[0..2] (each in.stride * in.height floats) with full RGB wherever the pixel lies at
// least rcdMargin samples inside the buffer.
template <bool Reference>
ARRIRAW_FORCE_INLINE void rcdPlanes(const MosaicView& in, float* const rgb[3], DemosaicScratch& scratch) {
    using namespace rcdDetail;
    const std::size_t n = std::size_t(in.stride) * in.height;
    // Scratch of the kernels that call this sits in planes after the three the caller owns.
    float* planes = scratch.planes(rcdPlaneCount, n);
    float* hpfV = planes + 3 * n;
    float* hpfH = planes + 4 * n;
    float* vh = planes + rcdVhPlane * n;
    float* lpf = planes + 6 * n;
    float* pq = planes + rcdPqPlane * n;
    float* tmp = planes + rcdTmpPlane * n;  // one row
    splitSamples(in, rgb);
    cardinalDiscrimination(in, hpfV, hpfH, vh);
    lowPassMosaic(in, lpf);
    greenAtColorSites<Reference>(in, lpf, vh, rgb[Green], tmp);
    // The cardinal high passes' planes serve the diagonal ones once vh is known.
    diagonalDiscrimination(in, hpfV, hpfH, pq);
    // Steps 4.2-4.3 (margins 7 and 10).
    rcdRedBlue<Reference>(in.cfa, in.width, in.height, in.stride, rgb, vh, pq, tmp, 7);
}

} // namespace ArriRaw::render
