// Tier 1: Malvar, He and Cutler's gradient-corrected linear interpolation (5x5 kernels, ICASSP
// 2004): bilinear estimates corrected by the Laplacian of the sample's own colour.
#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicPixelLoop.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

// In each formula the weights sum to 8 before the 0.125, so a flat area keeps its value. Reads
// reach two samples along rows and columns, hence a halo of at least 2.
struct MalvarRule {
    static float diagonals(const float* p, std::ptrdiff_t s) { return p[-s - 1] + p[-s + 1] + p[s - 1] + p[s + 1]; }
    static float rowNeighbourAtGreen(const float* p, std::ptrdiff_t s) {
        return (5.0f * p[0] + 4.0f * (p[-1] + p[1]) - (p[-2] + p[2]) - diagonals(p, s) +
                0.5f * (p[-2 * s] + p[2 * s])) *
               0.125f;
    }
    // The row formula with steps of 1 and s exchanged; the diagonals are the same either way.
    static float columnNeighbourAtGreen(const float* p, std::ptrdiff_t s) {
        return (5.0f * p[0] + 4.0f * (p[-s] + p[s]) - (p[-2 * s] + p[2 * s]) - diagonals(p, s) +
                0.5f * (p[-2] + p[2])) *
               0.125f;
    }
    // Mean of the four greens plus half of the sample's excess over its own colour's mean two
    // away: an excess of 0.8 adds 0.4.
    static float greenAtColor(const float* p, std::ptrdiff_t s) {
        return (4.0f * p[0] + 2.0f * (p[-s] + p[s] + p[-1] + p[1]) - (p[-2 * s] + p[2 * s] + p[-2] + p[2])) * 0.125f;
    }
    // Here the diagonal mean gains three quarters of that excess.
    static float oppositeAtColor(const float* p, std::ptrdiff_t s) {
        return (6.0f * p[0] + 2.0f * diagonals(p, s) - 1.5f * (p[-2 * s] + p[2 * s] + p[-2] + p[2])) * 0.125f;
    }
};

template <bool Reference>
ARRIRAW_FORCE_INLINE void malvarKernel(const MosaicView& linearIn, int halo, const RgbView& out,
                                       DemosaicScratch& scratch) {
    // The plane covers the halo too, since the rule reads it.
    const MosaicView in =
        squareRootMosaic(linearIn, scratch.planes(1, std::size_t(linearIn.stride) * linearIn.height));
    if constexpr (Reference)
        runPixelRuleReference<MalvarRule>(in, halo, out);
    else
        runPixelRuleFast<MalvarRule>(in, halo, out);
    // Undoes the square root, as the rule ran on roots.
    squareRgb(out);
}

} // namespace

void demosaicMalvar(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    malvarKernel<false>(in, halo, out, scratch);
}

// Inlining compiles the shared body for AVX2 here; call only where the CPU has it.
ARRIRAW_TARGET_AVX2 void demosaicMalvarAvx2(const MosaicView& in, int halo, const RgbView& out,
                                            DemosaicScratch& scratch) {
    malvarKernel<false>(in, halo, out, scratch);
}

void demosaicMalvarReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    malvarKernel<true>(in, halo, out, scratch);
}

} // namespace ArriRaw::render
