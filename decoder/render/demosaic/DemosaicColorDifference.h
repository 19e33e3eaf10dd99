#pragma once
// Colour-difference passes shared by the edge-directed tier 3 and the refined tier 5, run around
// a complete first estimate: green at red/blue sites re-estimated from the four neighbours'
// G - R (or G - B), each weighted by how close it is to the site's own difference so that
// neighbours across an edge count little; and red/blue rebuilt wherever they are not raw from
// the colour differences at the nearest raw samples (the two along the row or column at green
// sites, the two diagonal pairs at blue/red sites, each pair weighted by how well it agrees).
#include <cmath>
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/demosaic/DemosaicPlaneRows.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace colorDifferenceDetail {

// How far apart two colour differences may be before their closeness weight falls to a half,
// by default: so small that the weights pick the closest neighbour almost alone.
inline constexpr float pickClosest = 1e-6f;

// Weighted mean of the four cardinal neighbours' values of d, each weighted by
// 1 / (closeness + its distance from the centre's own value) (d: a layout's accessor,
// DemosaicPlaneRows.h).
template <class A>
ARRIRAW_FORCE_INLINE auto closeNeighbourMean(A d, float closeness = colorDifferenceDetail::pickClosest) {
    const auto d0 = d(0, 0), dn = d(-1, 0), ds = d(1, 0), dw = d(0, -1), de = d(0, 1);
    const auto wn = 1.0f / (closeness + absOf(dn - d0)), ws = 1.0f / (closeness + absOf(ds - d0));
    const auto ww = 1.0f / (closeness + absOf(dw - d0)), we = 1.0f / (closeness + absOf(de - d0));
    return (wn * dn + ws * ds + ww * dw + we * de) / (wn + ws + ww + we);
}

// G - C around a site, from the planes as they are read: the values differencePlanes stores.
template <class A>
struct GreenMinusAt {
    A g, c;
    ARRIRAW_FORCE_INLINE auto operator()(int dy, int dx) const { return g(dy, dx) - c(dy, dx); }
};

// Green at a red/blue site moved by `weight` towards its own C plus the neighbours' G - C (d).
template <class A, class D>
ARRIRAW_FORCE_INLINE auto steppedGreen(A g, A c, D d, float weight, float closeness = colorDifferenceDetail::pickClosest) {
    const auto g0 = g(0, 0);
    return g0 + weight * ((c(0, 0) + closeNeighbourMean(d, closeness)) - g0);
}

ARRIRAW_FORCE_INLINE float pairMean(const float* d, std::ptrdiff_t i, std::ptrdiff_t o) {
    return 0.5f * (d[i - o] + d[i + o]);
}

// The two diagonal pairs of d, each weighted by how well its two values agree.
ARRIRAW_FORCE_INLINE float diagonalMean(const float* d, std::ptrdiff_t i, std::ptrdiff_t s) {
    const std::ptrdiff_t p = s + 1, n = s - 1;
    const float wa = 1.0f / (1e-4f + std::fabs(d[i - p] - d[i + p])),
                wb = 1.0f / (1e-4f + std::fabs(d[i - n] - d[i + n]));
    return (wa * (d[i - p] + d[i + p]) + wb * (d[i - n] + d[i + n])) * (0.5f / (wa + wb));
}

// The colour differences between green and red, and green and blue, over the samples at least
// m - 1 inside the W x H buffer: G - R and G - B (GreenMinus), or R - G and B - G.
template <bool GreenMinus, class Rows>
ARRIRAW_FORCE_INLINE void differencePlanes(const Rows& rows, const float* const rgb[3], int W, int H, int m,
                                           float* withRed, float* withBlue) {
    for (int y = m - 1; y < H - m + 1; ++y)
        rows.forEachPosition(y, m - 1, W - m + 1, [&](const auto& at) {
            const float r = at(rgb[Red])(0, 0), g = at(rgb[Green])(0, 0), b = at(rgb[Blue])(0, 0);
            at.out(withRed) = GreenMinus ? g - r : r - g;
            at.out(withBlue) = GreenMinus ? g - b : b - g;
        });
}

} // namespace colorDifferenceDetail

// rgb (in the layout of `rows`, DemosaicPlaneRows.h) is complete wherever it is at least m - 1
// samples inside the W x H buffer; replaces green at red/blue sites from margin m in by `weight`
// (0..1) of the step from the current green towards the neighbours' estimate, the neighbours
// weighted as closeNeighbourMean says with `closeness`. The neighbours'
// G - C come straight from the planes: they sit at green sites, which the pass leaves alone.
template <class Rows>
ARRIRAW_FORCE_INLINE void refineGreenFromDifferences(const CfaPhase& cfa, int W, int H, const Rows& rows,
                                                     float* const rgb[3], int m, float weight,
                                                     float closeness = colorDifferenceDetail::pickClosest) {
    using namespace colorDifferenceDetail;
    for (int y = m; y < H - m; ++y) {
        const int c = cfa.rowColor[y & 1];
        rows.forEachSite(cfa, y, m, W - m, false, rgb[Green], [&](const auto& at) ARRIRAW_INLINE_LAMBDA {
            const auto g = at(rgb[Green]), own = at(rgb[c]);
            return steppedGreen(g, own, GreenMinusAt<decltype(g)>{g, own}, weight, closeness);
        });
    }
}

// rgb holds raw red and blue at their sites and green wherever it is at least m - 1 samples
// inside the buffer; fills red and blue from margin m in. dr, db: planes of the buffer's size;
// tmp: one row.
template <bool Reference>
ARRIRAW_FORCE_INLINE void rebuildRedBlueFromDifferences(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                        float* const rgb[3], float* dr, float* db, float* tmp, int m) {
    using namespace colorDifferenceDetail;
    differencePlanes<false>(InterleavedRows<Reference>(s, tmp), rgb, W, H, m, dr, db);
    for (int y = m; y < H - m; ++y) {
        const int rowC = cfa.rowColor[y & 1], colC = cfa.rowColor[(y + 1) & 1], opposite = 2 - rowC;
        const float* dRow = rowC == Red ? dr : db;
        const float* dCol = colC == Red ? dr : db;
        const float* g = rgb[Green] + y * s;
        const std::ptrdiff_t i0 = y * s;
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[rowC] + i0, tmp,
                             [&](int x) { return g[x] + pairMean(dRow, i0 + x, 1); });
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[colC] + i0, tmp,
                             [&](int x) { return g[x] + pairMean(dCol, i0 + x, s); });
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[opposite] + i0, tmp,
                             [&](int x) { return g[x] + diagonalMean(dCol, i0 + x, s); });
    }
}

} // namespace ArriRaw::render
