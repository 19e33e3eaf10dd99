#pragma once
// Red and blue wherever they are not raw, rebuilt around a complete green plane from the colour
// ratios (R + k) / (G + k) at the nearest raw samples: the two along the row or column at green
// sites, the two diagonal pairs at blue/red sites (each pair weighted by how well it agrees).
// Ratios stay constant across luminance edges where colour differences do not. Shared by the
// refined RCD tier and the second edge-directed tier.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace ratioChromaDetail {

inline constexpr float ratioOffset = 0.01f;  // of full scale: keeps ratios tame near black

ARRIRAW_FORCE_INLINE float pairMean(const float* q, std::ptrdiff_t i, std::ptrdiff_t d) {
    return 0.5f * (q[i - d] + q[i + d]);
}

// The two diagonal pairs, each weighted by how well its two values agree.
ARRIRAW_FORCE_INLINE float diagonalMean(const float* q, std::ptrdiff_t i, std::ptrdiff_t s) {
    const float a0 = q[i - s - 1], a1 = q[i + s + 1], b0 = q[i - s + 1], b1 = q[i + s - 1];
    const float wa = 1.0f / (1e-4f + std::fabs(a0 - a1)), wb = 1.0f / (1e-4f + std::fabs(b0 - b1));
    return (wa * 0.5f * (a0 + a1) + wb * 0.5f * (b0 + b1)) / (wa + wb);
}

} // namespace ratioChromaDetail

// rgb holds raw red and blue at their sites and green wherever it is at least m - 1 samples
// inside the W x H buffer; fills red and blue from margin m in. qr, qb: planes of the buffer's
// size; tmp: one row.
template <bool Reference>
ARRIRAW_FORCE_INLINE void rebuildRedBlueFromRatios(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                   float* const rgb[3], float* qr, float* qb, float* tmp, int m) {
    using namespace ratioChromaDetail;
    for (int y = m - 1; y < H - m + 1; ++y)
        for (int x = m - 1; x < W - m + 1; ++x) {
            const std::ptrdiff_t i = y * s + x;
            // Negative samples (noise below black) count as zero so that no ratio blows up.
            const float g = std::max(rgb[Green][i], 0.0f) + ratioOffset;
            qr[i] = (std::max(rgb[Red][i], 0.0f) + ratioOffset) / g;
            qb[i] = (std::max(rgb[Blue][i], 0.0f) + ratioOffset) / g;
        }
    for (int y = m; y < H - m; ++y) {
        const int rowC = cfa.rowColor[y & 1], colC = cfa.rowColor[(y + 1) & 1], opposite = 2 - rowC;
        const float* qRow = rowC == Red ? qr : qb;
        const float* qCol = colC == Red ? qr : qb;
        const float* g = rgb[Green] + y * s;
        const std::ptrdiff_t i0 = y * s;
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[rowC] + i0, tmp, [&](int x) {
            return pairMean(qRow, i0 + x, 1) * (std::max(g[x], 0.0f) + ratioOffset) - ratioOffset;
        });
        fillSites<Reference>(cfa, y, m, W - m, true, rgb[colC] + i0, tmp, [&](int x) {
            return pairMean(qCol, i0 + x, s) * (std::max(g[x], 0.0f) + ratioOffset) - ratioOffset;
        });
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[opposite] + i0, tmp, [&](int x) {
            return diagonalMean(qCol, i0 + x, s) * (std::max(g[x], 0.0f) + ratioOffset) - ratioOffset;
        });
    }
}

} // namespace ArriRaw::render
