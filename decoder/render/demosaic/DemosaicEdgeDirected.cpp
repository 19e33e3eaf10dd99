// Tiers 2 and 3: Hamilton-Adams edge-directed interpolation, in the square-root domain
// (DemosaicSquareRoot.h). Green at red/blue sites follows the direction (horizontal or vertical)
// with the smaller gradient, corrected by the second derivative of the site's own colour; red and
// blue follow as colour differences to green, along the flatter diagonal at red/blue sites and
// from the two raw neighbours at green sites (tier 2). Tier 3 rebuilds red and blue from
// agreement-weighted colour differences, refines green from the neighbours' colour differences
// and rebuilds red and blue around it once more (DemosaicColorDifference.h).
#include <cmath>

#include "render/CpuDispatch.h"
#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicColorDifference.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

ARRIRAW_FORCE_INLINE float pickDirection(float gradA, float estA, float gradB, float estB) {
    const float mean = 0.5f * (estA + estB);
    return gradA < gradB ? estA : (gradB < gradA ? estB : mean);
}

ARRIRAW_FORCE_INLINE float greenAtColor(const float* m, std::ptrdiff_t i, std::ptrdiff_t s) {
    const float c2 = 2.0f * m[i];
    const float lapH = c2 - m[i - 2] - m[i + 2], lapV = c2 - m[i - 2 * s] - m[i + 2 * s];
    const float gradH = std::fabs(m[i - 1] - m[i + 1]) + std::fabs(lapH);
    const float gradV = std::fabs(m[i - s] - m[i + s]) + std::fabs(lapV);
    const float estH = 0.5f * (m[i - 1] + m[i + 1]) + 0.25f * lapH;
    const float estV = 0.5f * (m[i - s] + m[i + s]) + 0.25f * lapV;
    return pickDirection(gradH, estH, gradV, estV);
}

// Missing colour c at a red/blue site: c sits raw on the four diagonals.
ARRIRAW_FORCE_INLINE float oppositeAtColor(const float* c, const float* g, std::ptrdiff_t i, std::ptrdiff_t s) {
    const std::ptrdiff_t p = s + 1, q = s - 1;
    const float g2 = 2.0f * g[i];
    const float gradP = std::fabs(c[i - p] - c[i + p]) + std::fabs(g2 - g[i - p] - g[i + p]);
    const float gradQ = std::fabs(c[i - q] - c[i + q]) + std::fabs(g2 - g[i - q] - g[i + q]);
    const float estP = g[i] + 0.5f * ((c[i - p] - g[i - p]) + (c[i + p] - g[i + p]));
    const float estQ = g[i] + 0.5f * ((c[i - q] - g[i - q]) + (c[i + q] - g[i + q]));
    return pickDirection(gradP, estP, gradQ, estQ);
}

// Colour c at a green site from its two raw neighbours at offset d (1 or the stride).
ARRIRAW_FORCE_INLINE float colorAtGreen(const float* c, const float* g, std::ptrdiff_t i, std::ptrdiff_t d) {
    return g[i] + 0.5f * ((c[i - d] - g[i - d]) + (c[i + d] - g[i + d]));
}

// Raw samples into their own planes, zero elsewhere.
ARRIRAW_FORCE_INLINE void splitSamples(const MosaicView& in, float* const rgb[3]) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const float* m = in.data;
    const CfaPhase& cfa = in.cfa;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const std::ptrdiff_t i = y * s + x;
            const int c = cfa.colorAt(x, y);
            for (int k = 0; k < 3; ++k) rgb[k][i] = k == c ? m[i] : 0.0f;
        }
}

// Green at red/blue sites (margin 2).
template <bool Reference>
ARRIRAW_FORCE_INLINE void greenAtColorSites(const MosaicView& in, float* green) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const float* m = in.data;
    const CfaPhase& cfa = in.cfa;
    for (int y = 2; y < H - 2; ++y) {
        if constexpr (Reference) {
            for (int x = 2; x < W - 2; ++x)
                if (!cfa.isGreen(x, y)) green[y * s + x] = greenAtColor(m, y * s + x, s);
        } else {
            for (int x = cfa.isGreen(2, y) ? 3 : 2; x < W - 2; x += 2) green[y * s + x] = greenAtColor(m, y * s + x, s);
        }
    }
}

// Red at blue and blue at red (margin 3).
template <bool Reference>
ARRIRAW_FORCE_INLINE void oppositeAtColorSites(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                float* const rgb[3]) {
    for (int y = 3; y < H - 3; ++y) {
        const int c = 2 - cfa.rowColor[y & 1];
        if constexpr (Reference) {
            for (int x = 3; x < W - 3; ++x)
                if (!cfa.isGreen(x, y)) rgb[c][y * s + x] = oppositeAtColor(rgb[c], rgb[Green], y * s + x, s);
        } else {
            for (int x = cfa.isGreen(3, y) ? 4 : 3; x < W - 3; x += 2)
                rgb[c][y * s + x] = oppositeAtColor(rgb[c], rgb[Green], y * s + x, s);
        }
    }
}

// Red and blue at green sites (margin 3).
template <bool Reference>
ARRIRAW_FORCE_INLINE void colorsAtGreenSites(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                              float* const rgb[3]) {
    for (int y = 3; y < H - 3; ++y) {
        const int rowC = cfa.rowColor[y & 1], colC = cfa.rowColor[(y + 1) & 1];
        if constexpr (Reference) {
            for (int x = 3; x < W - 3; ++x)
                if (cfa.isGreen(x, y)) {
                    rgb[cfa.colorAt(x + 1, y)][y * s + x] =
                        colorAtGreen(rgb[cfa.colorAt(x + 1, y)], rgb[Green], y * s + x, 1);
                    rgb[cfa.colorAt(x, y + 1)][y * s + x] =
                        colorAtGreen(rgb[cfa.colorAt(x, y + 1)], rgb[Green], y * s + x, s);
                }
        } else {
            for (int x = cfa.isGreen(3, y) ? 3 : 4; x < W - 3; x += 2) {
                rgb[rowC][y * s + x] = colorAtGreen(rgb[rowC], rgb[Green], y * s + x, 1);
                rgb[colC][y * s + x] = colorAtGreen(rgb[colC], rgb[Green], y * s + x, s);
            }
        }
    }
}

// The whole tier in the square-root domain: Hamilton-Adams green, then red and blue by colour
// differences (tier 2) or by the refinement passes (tier 3).
template <bool Reference, bool Refined>
ARRIRAW_FORCE_INLINE void edgeDirectedKernel(const MosaicView& linearIn, int halo, const RgbView& out,
                                             DemosaicScratch& scratch) {
    const int W = linearIn.width, H = linearIn.height;
    const std::ptrdiff_t s = linearIn.stride;
    const std::size_t n = std::size_t(s) * H;
    float* base = scratch.planes(7, n);
    const MosaicView in = squareRootMosaic(linearIn, base + 6 * n);
    float* rgb[3] = {base, base + n, base + 2 * n};
    const CfaPhase& cfa = in.cfa;
    splitSamples(in, rgb);
    greenAtColorSites<Reference>(in, rgb[Green]);
    if constexpr (Refined) {
        // Margins: green from 2 in, red/blue from 3, the refined green from 4, red/blue from 5.
        float* d0 = base + 3 * n;
        float* d1 = base + 4 * n;
        float* tmp = base + 5 * n;  // one row
        rebuildRedBlueFromDifferences<Reference>(cfa, W, H, s, rgb, d0, d1, tmp, 3);
        refineGreenFromDifferences(cfa, W, H, InterleavedRows<Reference>(s, tmp), rgb, 4, 1.0f);
        rebuildRedBlueFromDifferences<Reference>(cfa, W, H, s, rgb, d0, d1, tmp, 5);
    } else {
        oppositeAtColorSites<Reference>(cfa, W, H, s, rgb);
        colorsAtGreenSites<Reference>(cfa, W, H, s, rgb);
    }
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    squareCentreInto(planes, s, halo, out);
}

} // namespace

void demosaicEdgeDirected(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    edgeDirectedKernel<false, false>(in, halo, out, scratch);
}
ARRIRAW_TARGET_AVX2 void demosaicEdgeDirectedAvx2(const MosaicView& in, int halo, const RgbView& out,
                                                  DemosaicScratch& scratch) {
    edgeDirectedKernel<false, false>(in, halo, out, scratch);
}
void demosaicEdgeDirectedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    edgeDirectedKernel<true, false>(in, halo, out, scratch);
}

void demosaicEdgeDirectedRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    edgeDirectedKernel<false, true>(in, halo, out, scratch);
}
ARRIRAW_TARGET_AVX2 void demosaicEdgeDirectedRefinedAvx2(const MosaicView& in, int halo, const RgbView& out,
                                                       DemosaicScratch& scratch) {
    edgeDirectedKernel<false, true>(in, halo, out, scratch);
}
void demosaicEdgeDirectedRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    edgeDirectedKernel<true, true>(in, halo, out, scratch);
}

} // namespace ArriRaw::render
