// Tier 5: RCD refined by a median on colour differences (in the manner of Freeman's filter):
// R - G and B - G are replaced by their 3x3 medians and every pixel rebuilt around its own raw
// sample. This removes the isolated colour errors (zipper, false colour on fine detail) that
// survive RCD without blurring luminance.
#include <algorithm>

#include "render/Demosaic.h"
#include "render/DemosaicRcd.h"
#include "render/DemosaicScratch.h"

namespace ArriRaw::render {
namespace {

inline void sort2(float& a, float& b) {
    const float lo = std::min(a, b), hi = std::max(a, b);
    a = lo;
    b = hi;
}

// Median of nine by a fixed exchange network (no branches).
inline float median9(float p0, float p1, float p2, float p3, float p4, float p5, float p6, float p7, float p8) {
    sort2(p1, p2); sort2(p4, p5); sort2(p7, p8);
    sort2(p0, p1); sort2(p3, p4); sort2(p6, p7);
    sort2(p1, p2); sort2(p4, p5); sort2(p7, p8);
    sort2(p0, p3); sort2(p5, p8); sort2(p4, p7);
    sort2(p3, p6); sort2(p1, p4); sort2(p2, p5);
    sort2(p4, p7); sort2(p4, p2); sort2(p6, p4);
    sort2(p4, p2);
    return p4;
}

inline float median3x3(const float* d, std::ptrdiff_t i, std::ptrdiff_t s) {
    return median9(d[i - s - 1], d[i - s], d[i - s + 1], d[i - 1], d[i], d[i + 1], d[i + s - 1], d[i + s], d[i + s + 1]);
}

template <bool Reference>
void runRefined(const MosaicView& in, int halo, const RgbView& out) {
    const int W = in.width, H = in.height;
    const std::ptrdiff_t s = in.stride;
    const std::size_t n = std::size_t(s) * H;
    float* base = DemosaicScratch::planes(8, n);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes<Reference>(in, rgb);
    // The RCD scratch is free again: colour differences go into its first two planes.
    float* dr = base + 3 * n;
    float* db = base + 4 * n;
    const int m0 = rcdMargin;
    for (int y = m0; y < H - m0; ++y)
        for (int x = m0; x < W - m0; ++x) {
            const std::ptrdiff_t i = y * s + x;
            dr[i] = rgb[Red][i] - rgb[Green][i];
            db[i] = rgb[Blue][i] - rgb[Green][i];
        }
    const CfaPhase& cfa = in.cfa;
    for (int y = 0; y < out.height; ++y) {
        const int Y = y + halo;
        float* o[3] = {out.row(0, y), out.row(1, y), out.row(2, y)};
        for (int x = 0; x < out.width; ++x) {
            const int X = x + halo;
            const std::ptrdiff_t i = Y * s + X;
            const float mr = median3x3(dr, i, s), mb = median3x3(db, i, s);
            const float raw = in.data[i];
            const int c = cfa.colorAt(X, Y);
            const float g = c == Green ? raw : (c == Red ? raw - mr : raw - mb);
            o[Green][x] = g;
            o[Red][x] = c == Red ? raw : g + mr;
            o[Blue][x] = c == Blue ? raw : g + mb;
        }
    }
}

} // namespace

void demosaicRefined(const MosaicView& in, int halo, const RgbView& out) { runRefined<false>(in, halo, out); }
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out) { runRefined<true>(in, halo, out); }

} // namespace ArriRaw::render
