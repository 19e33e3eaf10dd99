// Tier 5: RCD, refined. Green at red and blue sites is rebuilt from the four neighbours' G - R
// (or G - B), each weighted by how close it is to the site's own difference, so that neighbours
// across an edge count little. Red and blue are then rebuilt wherever they are not raw from the
// colour ratios (R + k) / (G + k) at the nearest raw samples (the two along the row or column at
// green sites; the two diagonal pairs at blue/red sites, each pair weighted by how well it agrees):
// ratios stay constant across luminance edges where RCD's colour differences do not. On our
// synthetic scenes this gains 2-8 dB over plain RCD (7.7 dB on fine stripes and a zone plate,
// level there with LibRaw's DHT). Tried and dropped: 3x3 medians of the differences (-1 dB),
// difference-based red/blue (+0.5 dB only).
#include <cmath>

#include "render/Demosaic.h"
#include "render/DemosaicRcd.h"
#include "render/DemosaicRatioChroma.h"
#include "render/DemosaicScratch.h"

namespace ArriRaw::render {
namespace {

// Weighted mean of the four cardinal neighbours' values of d, each weighted by how close it is
// to the centre's own value.
ARRIRAW_FORCE_INLINE float refinedMean(const float* d, std::ptrdiff_t i, std::ptrdiff_t s) {
    const float d0 = d[i], dn = d[i - s], ds = d[i + s], dw = d[i - 1], de = d[i + 1];
    const float wn = 1.0f / (1e-6f + std::fabs(dn - d0)), ws = 1.0f / (1e-6f + std::fabs(ds - d0));
    const float ww = 1.0f / (1e-6f + std::fabs(dw - d0)), we = 1.0f / (1e-6f + std::fabs(de - d0));
    return (wn * dn + ws * ds + ww * dw + we * de) / (wn + ws + ww + we);
}

template <bool Reference>
ARRIRAW_FORCE_INLINE void runRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const std::size_t n = std::size_t(s) * H;
    float* base = scratch.planes(rcdPlaneCount, n);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes<Reference>(in, rgb, scratch);
    // RCD's scratch planes are free again.
    float* qr = base + 3 * n;
    float* qb = base + 4 * n;
    float* tmp = base + 5 * n;  // one row
    const CfaPhase& cfa = in.cfa;
    // Margins: RCD is valid from rcdMargin in; each pass below reads one sample around and
    // depends on the pass before, so its results hold (independent of the tile) one further in.
    int m = rcdMargin;
    for (int y = m; y < H - m; ++y)
        for (int x = m; x < W - m; ++x) {
            const std::ptrdiff_t i = y * s + x;
            qr[i] = rgb[Green][i] - rgb[Red][i];
            qb[i] = rgb[Green][i] - rgb[Blue][i];
        }
    ++m;
    // Green at red/blue sites from the neighbours' colour differences.
    for (int y = m; y < H - m; ++y) {
        const int c = cfa.rowColor[y & 1];
        const float* d = c == Red ? qr : qb;
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[Green] + y * s, tmp,
                             [&](int x) { return rgb[c][y * s + x] + refinedMean(d, y * s + x, s); });
    }
    rebuildRedBlueFromRatios<Reference>(cfa, W, H, s, rgb, qr, qb, base + 6 * n, base + 7 * n, tmp, m);
    ++m;
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    copyCentre(planes, s, halo, out);
}

} // namespace

// Output needs both passes settled: one sample further in for each.
static_assert(refinedHalo == rcdMargin + 2);

void demosaicRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<false>(in, halo, out, scratch);
}
ARRIRAW_TARGET_AVX2 void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out,
                                             DemosaicScratch& scratch) {
    runRefined<false>(in, halo, out, scratch);
}
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<true>(in, halo, out, scratch);
}

} // namespace ArriRaw::render
