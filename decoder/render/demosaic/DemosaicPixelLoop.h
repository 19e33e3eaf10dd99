#pragma once
// Drivers shared by the single-pass tiers (bilinear, Malvar-He-Cutler): a pixel rule gives the
// two missing values at a green site and at a red/blue site. The fast driver walks each row in
// two stride-2 runs of one site kind (no per-pixel branch, so the compiler can vectorise); the
// reference driver asks the CFA for every pixel's colour.
#include "render/CpuDispatch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Rule: struct with static float rowNeighbourAtGreen(p, s), columnNeighbourAtGreen(p, s),
// greenAtColour(p, s), oppositeAtColour(p, s), where p points at the sample and s is the stride.
template <class Rule>
ARRIRAW_FORCE_INLINE void runPixelRuleFast(const MosaicView& in, int halo, const RgbView& out) {
    const std::ptrdiff_t s = in.stride;
    for (int y = 0; y < out.height; ++y) {
        const int Y = y + halo;
        const float* src = in.row(Y) + halo;
        const int rowColor = in.cfa.rowColor[Y & 1];
        const int columnColor = in.cfa.rowColor[(Y + 1) & 1];
        float* own[3] = {out.row(0, y), out.row(1, y), out.row(2, y)};
        const int firstGreen = in.cfa.isGreen(halo, Y) ? 0 : 1;
        float* gr = own[rowColor];
        float* gc = own[columnColor];
        float* gg = own[Green];
        for (int x = firstGreen; x < out.width; x += 2) {
            const float* p = src + x;
            gg[x] = p[0];
            gr[x] = Rule::rowNeighbourAtGreen(p, s);
            gc[x] = Rule::columnNeighbourAtGreen(p, s);
        }
        float* cc = own[rowColor];
        float* co = own[2 - rowColor];
        for (int x = 1 - firstGreen; x < out.width; x += 2) {
            const float* p = src + x;
            cc[x] = p[0];
            gg[x] = Rule::greenAtColor(p, s);
            co[x] = Rule::oppositeAtColor(p, s);
        }
    }
}

template <class Rule>
void runPixelRuleReference(const MosaicView& in, int halo, const RgbView& out) {
    const std::ptrdiff_t s = in.stride;
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const int X = x + halo, Y = y + halo;
            const float* p = in.row(Y) + X;
            const int c = in.cfa.colorAt(X, Y);
            float rgb[3];
            rgb[c] = p[0];
            if (c == Green) {
                rgb[in.cfa.colorAt(X + 1, Y)] = Rule::rowNeighbourAtGreen(p, s);
                rgb[in.cfa.colorAt(X, Y + 1)] = Rule::columnNeighbourAtGreen(p, s);
            } else {
                rgb[Green] = Rule::greenAtColor(p, s);
                rgb[2 - c] = Rule::oppositeAtColor(p, s);
            }
            for (int k = 0; k < 3; ++k) out.row(k, y)[x] = rgb[k];
        }
}

} // namespace ArriRaw::render
