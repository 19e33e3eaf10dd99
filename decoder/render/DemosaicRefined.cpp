// Tier 5: RCD refined by colour differences. After RCD, green at red and blue sites is rebuilt
// from the four neighbours' G - R (or G - B), each weighted by how close it is to the site's own
// difference, so that neighbours across an edge count little; red and blue are then rebuilt the
// same way around the refined green wherever they are not raw. On our synthetic detail and
// texture scenes this gains 0.5-0.7 dB over plain RCD (3x3 medians of the differences, tried
// first, lost about 1 dB).
#include <cmath>

#include "render/Demosaic.h"
#include "render/DemosaicRcd.h"
#include "render/DemosaicScratch.h"

namespace ArriRaw::render {
namespace {

// Weighted mean of the four cardinal neighbours' differences, each weighted by how close it is to
// the centre's own difference (so that differences across an edge count little).
ARRIRAW_FORCE_INLINE float refinedDifference(const float* d, std::ptrdiff_t i, std::ptrdiff_t s) {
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
    float* dgr = base + 3 * n;  // G - R
    float* dgb = base + 4 * n;  // G - B
    const CfaPhase& cfa = in.cfa;
    // Margins: RCD is valid from rcdMargin in, refined green from one more, refined red/blue two.
    int m = rcdMargin;
    for (int y = m; y < H - m; ++y)
        for (int x = m; x < W - m; ++x) {
            const std::ptrdiff_t i = y * s + x;
            dgr[i] = rgb[Green][i] - rgb[Red][i];
            dgb[i] = rgb[Green][i] - rgb[Blue][i];
        }
    ++m;
    float* tmp = base + 5 * n;  // one row
    // Green at red/blue sites from the neighbours' colour differences.
    for (int y = m; y < H - m; ++y) {
        const int c = cfa.rowColor[y & 1];
        const float* d = c == Red ? dgr : dgb;
        fillSites<Reference>(cfa, y, m, W - m, false, rgb[Green] + y * s, tmp,
                             [&](int x) { return rgb[c][y * s + x] + refinedDifference(d, y * s + x, s); });
    }
    for (int y = m - 1; y < H - m + 1; ++y)
        for (int x = m - 1; x < W - m + 1; ++x) {
            const std::ptrdiff_t i = y * s + x;
            dgr[i] = rgb[Green][i] - rgb[Red][i];
            dgb[i] = rgb[Green][i] - rgb[Blue][i];
        }
    // Red and blue wherever they are not raw, from the refined green.
    for (int y = m; y < H - m; ++y) {
        fillAllBut<Reference>(cfa, y, m, W - m, Red, rgb[Red] + y * s, tmp,
                              [&](int x) { return rgb[Green][y * s + x] - refinedDifference(dgr, y * s + x, s); });
        fillAllBut<Reference>(cfa, y, m, W - m, Blue, rgb[Blue] + y * s, tmp,
                              [&](int x) { return rgb[Green][y * s + x] - refinedDifference(dgb, y * s + x, s); });
    }
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    copyCentre(planes, s, halo, out);
}

} // namespace

void demosaicRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) { runRefined<false>(in, halo, out, scratch); }
ARRIRAW_TARGET_AVX2 void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<false>(in, halo, out, scratch);
}
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) { runRefined<true>(in, halo, out, scratch); }

} // namespace ArriRaw::render
