#pragma once
// Red and blue wherever they are not raw, rebuilt around a complete green plane from the colour
// ratios (R + k) / (G + k) at the nearest raw samples: the two along the row or column at green
// sites, the two diagonal pairs at blue/red sites (each pair weighted by how well it agrees).
// Ratios stay constant across luminance edges where colour differences do not; for saturated
// colours the rule moves to colour differences, which do not amplify green's noise. Shared by
// the refined RCD tier and the second edge-directed tier.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace ratioChromaDetail {

inline constexpr float ratioOffset = 0.01f;  // of full scale: keeps ratios tame near black
// Ratios between these (either way round) blend from the ratio rule to the difference rule.
inline constexpr float moderateRatio = 3.0f, saturatedRatio = 6.0f;

ARRIRAW_FORCE_INLINE float pairMean(const float* q, std::ptrdiff_t i, std::ptrdiff_t d) {
    return 0.5f * (q[i - d] + q[i + d]);
}

// The two diagonal pairs of q, each weighted by how well its two values agree; the same
// weights applied to d.
struct DiagonalMeans {
    float q, d;
};
ARRIRAW_FORCE_INLINE DiagonalMeans diagonalMeans(const float* q, const float* d, std::ptrdiff_t i, std::ptrdiff_t s) {
    const std::ptrdiff_t p = s + 1, n = s - 1;
    const float wa = 1.0f / (1e-4f + std::fabs(q[i - p] - q[i + p])),
                wb = 1.0f / (1e-4f + std::fabs(q[i - n] - q[i + n]));
    const float norm = 0.5f / (wa + wb);
    return {(wa * (q[i - p] + q[i + p]) + wb * (q[i - n] + q[i + n])) * norm,
            (wa * (d[i - p] + d[i + p]) + wb * (d[i - n] + d[i + n])) * norm};
}

// Colour c from green g by the neighbours' mean ratio q and mean difference c - g: by the ratio
// while the colour is moderate (ratio within 1/3..3), by the difference for saturated colours,
// where a ratio would multiply green's noise (up to 100x near a pure red light), blended between.
ARRIRAW_FORCE_INLINE float colourFrom(float g, float q, float d) {
    const float byRatio = q * (std::max(g, 0.0f) + ratioOffset) - ratioOffset;
    const float byDifference = g + d;
    const float spread = std::max(q, 1.0f / q);
    float t = (spread - moderateRatio) * (1.0f / (saturatedRatio - moderateRatio));
    t = std::min(std::max(t, 0.0f), 1.0f);
    return byRatio + t * (byDifference - byRatio);
}

} // namespace ratioChromaDetail

// rgb holds raw red and blue at their sites and green wherever it is at least m - 1 samples
// inside the W x H buffer; fills red and blue from margin m in. qr, qb: planes of the buffer's
// size; tmp: one row.
template <bool Reference>
ARRIRAW_FORCE_INLINE void rebuildRedBlueFromRatios(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                   float* const rgb[3], float* qr, float* qb, float* dr, float* db,
                                                   float* tmp, int m) {
    using namespace ratioChromaDetail;
    for (int y = m - 1; y < H - m + 1; ++y)
        for (int x = m - 1; x < W - m + 1; ++x) {
            const std::ptrdiff_t i = y * s + x;
            // Negative samples (noise below black) count as zero so that no ratio blows up.
            const float g = std::max(rgb[Green][i], 0.0f) + ratioOffset;
            qr[i] = (std::max(rgb[Red][i], 0.0f) + ratioOffset) / g;
            qb[i] = (std::max(rgb[Blue][i], 0.0f) + ratioOffset) / g;
            dr[i] = rgb[Red][i] - rgb[Green][i];
            db[i] = rgb[Blue][i] - rgb[Green][i];
        }
    for (int y = m; y < H - m; ++y) {
        const int rowC = cfa.rowColor[y & 1], colC = cfa.rowColor[(y + 1) & 1], opposite = 2 - rowC;
        const float* qRow = rowC == Red ? qr : qb;
        const float* qCol = colC == Red ? qr : qb;
        const float* dRow = rowC == Red ? dr : db;
        const float* dCol = colC == Red ? dr : db;
        const float* g = rgb[Green] + y * s;
        const std::ptrdiff_t i0 = y * s;
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[rowC] + i0, tmp, [&](int x) {
            return colourFrom(g[x], pairMean(qRow, i0 + x, 1), pairMean(dRow, i0 + x, 1));
        });
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[colC] + i0, tmp, [&](int x) {
            return colourFrom(g[x], pairMean(qCol, i0 + x, s), pairMean(dCol, i0 + x, s));
        });
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[opposite] + i0, tmp, [&](int x) {
            const DiagonalMeans mean = diagonalMeans(qCol, dCol, i0 + x, s);
            return colourFrom(g[x], mean.q, mean.d);
        });
    }
}

} // namespace ArriRaw::render
