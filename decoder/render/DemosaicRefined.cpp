// Tier 5: RCD refined by colour differences and ratios. After RCD, green at red and blue sites
// is rebuilt from the four neighbours' G - R (or G - B), each weighted by how close it is to the
// site's own difference, so that neighbours across an edge count little. Red and blue are then
// rebuilt twice the same way around the refined green wherever they are not raw, from colour
// ratios (R + k) / (G + k), which stay constant across luminance edges where differences do not.
// On our synthetic scenes this gains 0.4-0.9 dB over plain RCD; 3x3 medians of the differences,
// tried first, lost about 1 dB, and weighting by RCD's direction instead of similarity lost 0.3.
#include <cmath>

#include "render/Demosaic.h"
#include "render/DemosaicRcd.h"
#include "render/DemosaicScratch.h"

namespace ArriRaw::render {
namespace {

constexpr float ratioOffset = 0.01f;  // of full scale: keeps ratios tame near black
constexpr int chromaPasses = 2;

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
    // Red and blue wherever they are not raw, from the neighbours' colour ratios.
    for (int pass = 0; pass < chromaPasses; ++pass) {
        for (int y = m - 1; y < H - m + 1; ++y)
            for (int x = m - 1; x < W - m + 1; ++x) {
                const std::ptrdiff_t i = y * s + x;
                const float g = rgb[Green][i] + ratioOffset;
                qr[i] = (rgb[Red][i] + ratioOffset) / g;
                qb[i] = (rgb[Blue][i] + ratioOffset) / g;
            }
        for (int y = m; y < H - m; ++y) {
            fillAllBut<Reference>(cfa, y, m, W - m, Red, rgb[Red] + y * s, tmp, [&](int x) {
                return refinedMean(qr, y * s + x, s) * (rgb[Green][y * s + x] + ratioOffset) - ratioOffset;
            });
            fillAllBut<Reference>(cfa, y, m, W - m, Blue, rgb[Blue] + y * s, tmp, [&](int x) {
                return refinedMean(qb, y * s + x, s) * (rgb[Green][y * s + x] + ratioOffset) - ratioOffset;
            });
        }
        ++m;
    }
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    copyCentre(planes, s, halo, out);
}

} // namespace

// Output needs every pass settled: rcdMargin + 1 (green) + chromaPasses.
static_assert(refinedHalo == rcdMargin + 1 + chromaPasses);

void demosaicRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<false>(in, halo, out, scratch);
}
ARRIRAW_TARGET_AVX2 void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<false>(in, halo, out, scratch);
}
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    runRefined<true>(in, halo, out, scratch);
}

} // namespace ArriRaw::render
