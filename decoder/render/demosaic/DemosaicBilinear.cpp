// Tier 0: bilinear interpolation of each colour from its nearest samples.
#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicPixelLoop.h"

namespace ArriRaw::render {
namespace {

// Each formula reads only samples one step from p, so a halo of 1 is enough. The weights sum to 1,
// so a flat area keeps its level.
struct BilinearRule {
    static float rowNeighbourAtGreen(const float* p, std::ptrdiff_t) { return (p[-1] + p[1]) * 0.5f; }
    static float columnNeighbourAtGreen(const float* p, std::ptrdiff_t s) { return (p[-s] + p[s]) * 0.5f; }
    static float greenAtColor(const float* p, std::ptrdiff_t s) { return (p[-s] + p[s] + p[-1] + p[1]) * 0.25f; }
    // At a red or blue site the other of the two lies only on the diagonals: 0.2, 0.4, 0.2 and 0.4
    // there give 0.3.
    static float oppositeAtColor(const float* p, std::ptrdiff_t s) {
        return (p[-s - 1] + p[-s + 1] + p[s - 1] + p[s + 1]) * 0.25f;
    }
};

} // namespace

void demosaicBilinear(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch&) {
    runPixelRuleFast<BilinearRule>(in, halo, out);
}

ARRIRAW_TARGET_AVX2 void demosaicBilinearAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch&) {
    runPixelRuleFast<BilinearRule>(in, halo, out);
}

// Shares BilinearRule with the fast variants, so comparing their output tests the pixel loops, not
// these formulas.
void demosaicBilinearReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch&) {
    runPixelRuleReference<BilinearRule>(in, halo, out);
}

} // namespace ArriRaw::render
