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
#include "render/demosaic/DemosaicPlaneRows.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Mosaic samples RCD needs around a valid output pixel.
inline constexpr int rcdMargin = 10;

// Halo of the refined tier built on RCD (DemosaicRefined.cpp).
inline constexpr int refinedHalo = rcdMargin + 8;

// Scratch planes (DemosaicScratch) the RCD kernels use: rgb in the first three.
inline constexpr int rcdPlaneCount = 8;

namespace rcdDetail {

inline constexpr float eps = 1e-5f, epsSq = 1e-10f;

template <class V>
ARRIRAW_FORCE_INLINE V sq(V v) {
    return v * v;
}

// The formulas read planes through a layout's accessors (DemosaicPlaneRows.h): m(dy, dx) is the
// sample dy rows and dx columns from the one being computed.

// Squared 1-D high pass [1 -3 -1 6 -1 -3 1] along (dy, dx).
template <class A>
ARRIRAW_FORCE_INLINE auto highPass(A m, int dy, int dx) {
    return sq((m(-3 * dy, -3 * dx) - m(-dy, -dx) - m(dy, dx) + m(3 * dy, 3 * dx)) -
              3.0f * (m(-2 * dy, -2 * dx) + m(2 * dy, 2 * dx)) + 6.0f * m(0, 0));
}

template <class A>
ARRIRAW_FORCE_INLINE auto lowPass(A m) {
    const auto v = m(0, 0) + 0.5f * (m(-1, 0) + m(1, 0) + m(0, -1) + m(0, 1)) +
                    0.25f * (m(-1, -1) + m(-1, 1) + m(1, -1) + m(1, 1));
    return positivePart(v);  // the ratios below need non-negative signals
}

template <class A>
ARRIRAW_FORCE_INLINE auto discrimination(A dir) {
    const auto central = dir(0, 0);
    const auto neighbourhood = 0.25f * (dir(-1, -1) + dir(-1, 1) + dir(1, -1) + dir(1, 1));
    return absOf(0.5f - central) < absOf(0.5f - neighbourhood) ? neighbourhood : central;
}

template <class A>
ARRIRAW_FORCE_INLINE auto greenAtColor(A m, A lpf, A vh) {
    const auto disc = discrimination(vh);
    const auto nGrad = eps + absOf(m(-1, 0) - m(1, 0)) + absOf(m(0, 0) - m(-2, 0)) +
                        absOf(m(-1, 0) - m(-3, 0)) + absOf(m(-2, 0) - m(-4, 0));
    const auto sGrad = eps + absOf(m(-1, 0) - m(1, 0)) + absOf(m(0, 0) - m(2, 0)) +
                        absOf(m(1, 0) - m(3, 0)) + absOf(m(2, 0) - m(4, 0));
    const auto wGrad = eps + absOf(m(0, -1) - m(0, 1)) + absOf(m(0, 0) - m(0, -2)) +
                        absOf(m(0, -1) - m(0, -3)) + absOf(m(0, -2) - m(0, -4));
    const auto eGrad = eps + absOf(m(0, -1) - m(0, 1)) + absOf(m(0, 0) - m(0, 2)) +
                        absOf(m(0, 1) - m(0, 3)) + absOf(m(0, 2) - m(0, 4));
    const auto l = lpf(0, 0);
    const auto nEst = m(-1, 0) * (1.0f + (l - lpf(-2, 0)) / (eps + l + lpf(-2, 0)));
    const auto sEst = m(1, 0) * (1.0f + (l - lpf(2, 0)) / (eps + l + lpf(2, 0)));
    const auto wEst = m(0, -1) * (1.0f + (l - lpf(0, -2)) / (eps + l + lpf(0, -2)));
    const auto eEst = m(0, 1) * (1.0f + (l - lpf(0, 2)) / (eps + l + lpf(0, 2)));
    const auto vEst = (sGrad * nEst + nGrad * sEst) / (nGrad + sGrad);
    const auto hEst = (wGrad * eEst + eGrad * wEst) / (eGrad + wGrad);
    return disc * hEst + (1.0f - disc) * vEst;
}

// Missing colour c at a red/blue site from the diagonals, where c is raw.
// disc: discrimination of the diagonal one (pq).
template <class A, class D>
ARRIRAW_FORCE_INLINE auto oppositeAtColor(A c, A g, D disc) {
    const auto nwGrad =
        eps + absOf(c(-1, -1) - c(1, 1)) + absOf(c(-1, -1) - c(-3, -3)) + absOf(g(0, 0) - g(-2, -2));
    const auto neGrad =
        eps + absOf(c(-1, 1) - c(1, -1)) + absOf(c(-1, 1) - c(-3, 3)) + absOf(g(0, 0) - g(-2, 2));
    const auto swGrad =
        eps + absOf(c(-1, 1) - c(1, -1)) + absOf(c(1, -1) - c(3, -3)) + absOf(g(0, 0) - g(2, -2));
    const auto seGrad =
        eps + absOf(c(-1, -1) - c(1, 1)) + absOf(c(1, 1) - c(3, 3)) + absOf(g(0, 0) - g(2, 2));
    const auto nwEst = c(-1, -1) - g(-1, -1), seEst = c(1, 1) - g(1, 1);
    const auto neEst = c(-1, 1) - g(-1, 1), swEst = c(1, -1) - g(1, -1);
    const auto pEst = (nwGrad * seEst + seGrad * nwEst) / (nwGrad + seGrad);
    const auto qEst = (neGrad * swEst + swGrad * neEst) / (neGrad + swGrad);
    return g(0, 0) + (1.0f - disc) * pEst + disc * qEst;
}

// Colour c at a green site from cardinal colour differences.
// disc: discrimination of the cardinal one (vh).
template <class A, class D>
ARRIRAW_FORCE_INLINE auto colorAtGreen(A c, A g, D disc) {
    const auto g0 = g(0, 0);
    const auto n1 = eps + absOf(g0 - g(-2, 0)), s1 = eps + absOf(g0 - g(2, 0));
    const auto w1 = eps + absOf(g0 - g(0, -2)), e1 = eps + absOf(g0 - g(0, 2));
    const auto snAbs = eps + absOf(c(-1, 0) - c(1, 0)), ewAbs = eps + absOf(c(0, -1) - c(0, 1));
    const auto nGrad = n1 + snAbs + absOf(c(-1, 0) - c(-3, 0));
    const auto sGrad = s1 + snAbs + absOf(c(1, 0) - c(3, 0));
    const auto wGrad = w1 + ewAbs + absOf(c(0, -1) - c(0, -3));
    const auto eGrad = e1 + ewAbs + absOf(c(0, 1) - c(0, 3));
    const auto nEst = c(-1, 0) - g(-1, 0), sEst = c(1, 0) - g(1, 0);
    const auto wEst = c(0, -1) - g(0, -1), eEst = c(0, 1) - g(0, 1);
    const auto vEst = (nGrad * sEst + sGrad * nEst) / (nGrad + sGrad);
    const auto hEst = (eGrad * wEst + wGrad * eEst) / (eGrad + wGrad);
    return g0 + (1.0f - disc) * vEst + disc * hEst;
}

} // namespace rcdDetail

// Where rcdRedBlue takes the discriminations at its sites from. A caller that runs it twice on
// the same vh and pq keeps them the first time, in entries of those planes nothing else reads
// (pq's at green sites, vh's at red/blue sites once green is done), and reads them back the
// second.
enum class RcdDiscriminations { compute, computeAndKeep, kept };

// RCD's red and blue around a green plane valid from margin m - 2 in: red at blue and blue at
// red from margin m, then both at green sites from margin m + 3. vh and pq: the cardinal and
// diagonal discrimination (or where `discs` says). With `interleaved`, each row of the three planes is also copied
// there in the interleaved layout once it is final (while it is still in cache).
template <class Rows>
ARRIRAW_FORCE_INLINE void rcdRedBlue(const CfaPhase& cfa, int W, int H, const Rows& rows, float* const rgb[3],
                                     float* vh, float* pq, int m,
                                     RcdDiscriminations discs = RcdDiscriminations::compute,
                                     float* const* interleaved = nullptr) {
    using namespace rcdDetail;
    const bool keep = discs == RcdDiscriminations::computeAndKeep, kept = discs == RcdDiscriminations::kept;
    for (int y = m; y < H - m; ++y) {
        const int c = 2 - cfa.rowColor[y & 1];
        rows.forEachSite(cfa, y, m, W - m, false, rgb[c],
                         [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
                             const auto disc = kept ? at(vh)(0, 0) : discrimination(at(pq));
                             if (keep) at.out(vh) = disc;
                             return oppositeAtColor(at(rgb[c]), at(rgb[Green]), disc);
                         },
                         SiteVisits::mayRepeat);
    }
    m += 3;
    const auto leaveRows = [&](int y0, int y1) {
        if (interleaved)
            for (int y = y0; y < y1; ++y)
                for (int c = 0; c < 3; ++c)
                    rows.toInterleaved(rgb[c] + y * rows.s, interleaved[c] + y * rows.s, 0, W,
                                       [](float v) { return v; });
    };
    leaveRows(0, std::min(m, H));
    for (int y = m; y < H - m; ++y) {
        // Both colours in one loop: they share the discrimination and green's gradients.
        rows.forEachOfParity(cfa.isGreen(0, y) ? 0 : 1, y, m, W - m, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            const auto disc = kept ? at(pq)(0, 0) : discrimination(at(vh));
            const auto r = colorAtGreen(at(rgb[Red]), at(rgb[Green]), disc);
            const auto b = colorAtGreen(at(rgb[Blue]), at(rgb[Green]), disc);
            at.out(rgb[Red]) = r;
            at.out(rgb[Blue]) = b;
            if (keep) at.out(pq) = disc;
        }, SiteVisits::mayRepeat);
        leaveRows(y, y + 1);
    }
    leaveRows(std::max(m, H - m), H);
}

// Where rcdPlanes leaves the discrimination planes (planes after the caller's three).
inline constexpr int rcdVhPlane = 5, rcdPqPlane = 7;

namespace rcdDetail {

// Parity of the columns of row y's red or blue sites.
ARRIRAW_FORCE_INLINE int colorParity(const CfaPhase& cfa, int y) {
    return cfa.isGreen(0, y) ? 1 : 0;
}

// Raw samples into their own planes, zero elsewhere.
template <class Rows>
ARRIRAW_FORCE_INLINE void splitSamples(const MosaicView& in, const Rows& rows, float* const rgb[3]) {
    for (int y = 0; y < in.height; ++y)
        for (int p = 0; p < 2; ++p) {
            const int own = in.cfa.colorAt(p, y);
            rows.forEachOfParity(p, y, 0, in.width, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
                const auto v = at(in.data)(0, 0);
                for (int c = 0; c < 3; ++c) at.out(rgb[c]) = c == own ? v : decltype(+v){};
            });
        }
}

// Step 1: vertical / horizontal discrimination into vh (margin 4); hpfV and hpfH hold the high
// passes.
template <class Rows>
ARRIRAW_FORCE_INLINE void cardinalDiscrimination(const MosaicView& in, const Rows& rows, float* hpfV, float* hpfH,
                                                  float* vh) {
    const int W = in.width, H = in.height;
    const float* m = in.data;
    for (int y = 3; y < H - 3; ++y)
        rows.forEachPosition(y, 3, W - 3, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            // Both before either store, so that they share the centre's load and product.
            const auto first = highPass(at(m), 1, 0), second = highPass(at(m), 0, 1);
            at.out(hpfV) = first;
            at.out(hpfH) = second;
        }, SiteVisits::mayRepeat);
    for (int y = 4; y < H - 4; ++y)
        rows.forEachPosition(y, 4, W - 4, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            const auto v3 = at(hpfV), h3 = at(hpfH);
            const auto v = atLeast(epsSq, v3(-1, 0) + v3(0, 0) + v3(1, 0));
            const auto h = atLeast(epsSq, h3(0, -1) + h3(0, 0) + h3(0, 1));
            at.out(vh) = v / (v + h);
        }, SiteVisits::mayRepeat);
}

// Step 2: low pass of the mosaic (margin 1), at the red/blue sites (the only ones step 3 reads).
template <class Rows>
ARRIRAW_FORCE_INLINE void lowPassMosaic(const MosaicView& in, const Rows& rows, float* lpf) {
    for (int y = 1; y < in.height - 1; ++y)
        rows.forEachOfParity(colorParity(in.cfa, y), y, 1, in.width - 1,
                             [&](const auto& at) ARRIRAW_INLINE_LAMBDA { at.out(lpf) = lowPass(at(in.data)); }, SiteVisits::mayRepeat);
}

// Step 3: green at red and blue sites (margin 5).
template <class Rows>
ARRIRAW_FORCE_INLINE void greenAtColorSites(const MosaicView& in, const Rows& rows, const float* lpf,
                                             const float* vh, float* green) {
    for (int y = 5; y < in.height - 5; ++y)
        rows.forEachSite(in.cfa, y, 5, in.width - 5, false, green,
                         [&](const auto& at) ARRIRAW_INLINE_LAMBDA { return greenAtColor(at(in.data), at(lpf), at(vh)); },
                         SiteVisits::mayRepeat);
}

// How close two neighbours' colour differences must be to count alike in stepGreenTowardsNeighbours.
inline constexpr float neighbourCloseness = 3e-2f;

// Green at a red/blue site (c: the mosaic, raw C there) moved by `step` towards C plus the
// weighted mean of the four green neighbours' G - C, each C the mean of the two raw samples on
// either side of that neighbour (the site's own and the next one beyond), weighted by
// 1 / (closeness + its distance from the site's own G - C): neighbours across an edge count
// little. Reads raw samples only besides the site's own green.
template <class A>
ARRIRAW_FORCE_INLINE auto greenTowardsNeighbours(A g, A c, float step) {
    const auto g0 = g(0, 0), c0 = c(0, 0), d0 = g0 - c0;
    const auto dn = c(-1, 0) - 0.5f * (c0 + c(-2, 0)), ds = c(1, 0) - 0.5f * (c0 + c(2, 0));
    const auto dw = c(0, -1) - 0.5f * (c0 + c(0, -2)), de = c(0, 1) - 0.5f * (c0 + c(0, 2));
    constexpr float k = neighbourCloseness;
    const auto an = k + absOf(dn - d0), as = k + absOf(ds - d0);
    const auto aw = k + absOf(dw - d0), ae = k + absOf(de - d0);
    // The weights 1 / a times the product of the four a, so that one division makes the mean.
    const auto vertical = an * as, horizontal = aw * ae;
    const auto wn = as * horizontal, ws = an * horizontal, ww = ae * vertical, we = aw * vertical;
    const auto mean = (wn * dn + ws * ds + ww * dw + we * de) / (wn + ws + ww + we);
    return g0 + step * ((c0 + mean) - g0);
}

// Step 3.1 (tier 4's own): green at red and blue sites stepped towards its neighbours' colour
// differences (margin 5; reads no green but the site's own, so it may run in place).
template <class Rows>
ARRIRAW_FORCE_INLINE void stepGreenTowardsNeighbours(const MosaicView& in, const Rows& rows, float* green,
                                                     float step) {
    for (int y = 5; y < in.height - 5; ++y)
        rows.forEachSite(in.cfa, y, 5, in.width - 5, false, green, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            return greenTowardsNeighbours(at(green), at(in.data), step);
        });
}

// Steps 4.0-4.1: diagonal discrimination into pq (margin 4); hpfP and hpfQ hold the high passes.
// Only red/blue sites read pq, and their diagonal neighbours are red/blue sites too, so the
// passes skip the green ones (whose entries stay as they were).
template <class Rows>
ARRIRAW_FORCE_INLINE void diagonalDiscrimination(const MosaicView& in, const Rows& rows, float* hpfP, float* hpfQ,
                                                  float* pq) {
    const int W = in.width, H = in.height;
    const float* m = in.data;
    for (int y = 3; y < H - 3; ++y)
        rows.forEachOfParity(colorParity(in.cfa, y), y, 3, W - 3, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            // Both before either store, so that they share the centre's load and product.
            const auto first = highPass(at(m), 1, 1), second = highPass(at(m), 1, -1);
            at.out(hpfP) = first;
            at.out(hpfQ) = second;
        }, SiteVisits::mayRepeat);
    for (int y = 4; y < H - 4; ++y)
        rows.forEachOfParity(colorParity(in.cfa, y), y, 4, W - 4, [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            const auto p3 = at(hpfP), q3 = at(hpfQ);
            const auto p = atLeast(epsSq, p3(-1, -1) + p3(0, 0) + p3(1, 1));
            const auto q = atLeast(epsSq, q3(-1, 1) + q3(0, 0) + q3(1, -1));
            at.out(pq) = p / (p + q);
        }, SiteVisits::mayRepeat);
}

} // namespace rcdDetail

// Fills rgb[0..2] (each in.stride * in.height floats, in the layout of `rows`, as is the mosaic)
// with full RGB wherever the pixel lies at least rcdMargin samples inside the buffer. A
// greenStep above 0 moves RCD's green that far towards its neighbours' colour differences
// (rcdDetail::greenTowardsNeighbours) before red and blue are made around it.
template <class Rows>
ARRIRAW_FORCE_INLINE void rcdPlanes(const MosaicView& in, const Rows& rows, float* const rgb[3],
                                    DemosaicScratch& scratch,
                                    RcdDiscriminations discs = RcdDiscriminations::compute, float greenStep = 0.0f) {
    using namespace rcdDetail;
    const std::size_t n = std::size_t(in.stride) * in.height;
    // Scratch of the kernels that call this sits in planes after the three the caller owns.
    float* planes = scratch.planes(rcdPlaneCount, n);
    float* hpfV = planes + 3 * n;
    float* hpfH = planes + 4 * n;
    float* vh = planes + rcdVhPlane * n;
    float* lpf = planes + 6 * n;
    float* pq = planes + rcdPqPlane * n;
    splitSamples(in, rows, rgb);
    cardinalDiscrimination(in, rows, hpfV, hpfH, vh);
    lowPassMosaic(in, rows, lpf);
    greenAtColorSites(in, rows, lpf, vh, rgb[Green]);
    if (greenStep > 0.0f) stepGreenTowardsNeighbours(in, rows, rgb[Green], greenStep);
    // The cardinal high passes' planes serve the diagonal ones once vh is known.
    diagonalDiscrimination(in, rows, hpfV, hpfH, pq);
    // Steps 4.2-4.3 (margins 7 and 10).
    rcdRedBlue(in.cfa, in.width, in.height, rows, rgb, vh, pq, 7, discs);
}

} // namespace ArriRaw::render
