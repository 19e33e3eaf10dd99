// Tier 5: RCD in the square-root domain (DemosaicSquareRoot.h), refined. Green at red and blue
// sites moves 0.85 of the way from RCD's value towards one rebuilt from the four neighbours' G - R
// (or G - B), each weighted by 1 / (3e-3 + its distance from the site's own difference) so that
// neighbours across an edge count little; red and blue are interpolated again by RCD's own rules
// around that green and then moved halfway towards residual interpolation (DemosaicResidual.h).
// On scikit-image's photographs (bench/QualityCheck.cpp) this gains 1.25 dB over plain RCD (1.0
// from the green, 0.2 from the residual step). Tried and dropped: the full green step (-0.02 dB
// mean, -0.3 dB on smooth skies), iterating it (no gain), tier 4's step towards the raw colour
// differences before RCD's red and blue (-0.02 dB), an LMMSE green from the directional colour
// differences (Zhang and Wu) alone (-0.8 dB) or as a blend input (no gain), eight neighbours in
// the green step (no gain), red and blue by residual interpolation alone (-0.5 dB), by minimised-
// Laplacian residual interpolation (-0.06 dB blended, -0.1 alone) or by colour ratios or
// agreement-weighted differences in place of RCD's rules (-0.3 to -1 dB), a blend weight per
// pixel from the residual's size (no gain), refining red/blue by the neighbours' differences (no
// gain), a stronger transfer than the square root (+0.05 dB; pow is slow).
#include <cmath>

#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicColorDifference.h"
#include "render/demosaic/DemosaicRcd.h"
#include "render/demosaic/DemosaicResidual.h"
#include "render/demosaic/DemosaicResidualReference.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

// rows: the layout of the kernel's planes (DemosaicPlaneRows.h), rows.s apart.
template <bool Reference, class Rows>
ARRIRAW_FORCE_INLINE void refinedKernel(const MosaicView& linearIn, int halo, const RgbView& out,
                                        DemosaicScratch& scratch, const Rows& rows) {
    const int W = linearIn.width, H = linearIn.height;
    const std::ptrdiff_t s = rows.s;
    const std::size_t n = std::size_t(s) * H;
    // RCD's planes, the mosaic in the square-root domain and one more: the residual
    // interpolation's rgb and seven work planes.
    float* base = scratch.planes(rcdPlaneCount + 2, n);
    const MosaicView in = squareRootMosaic(linearIn, base + rcdPlaneCount * n, rows);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes(in, rows, rgb, scratch, RcdDiscriminations::computeAndKeep);
    // RCD's discrimination planes are kept, its high-pass planes are free again. Margins: RCD
    // is valid from rcdMargin in, the refined green one further in, red and blue as rcdRedBlue
    // says.
    const CfaPhase& cfa = in.cfa;
    const int m = rcdMargin + 1;
    // Green at red/blue sites: most of the way from RCD's towards the one from the neighbours'
    // colour differences, neighbours whose difference lies within a few thousandths of the
    // site's own counting about alike (where only the closest one counts, half the step was
    // best: 0.28 dB less; the full step gains on fine detail and loses on smooth skies).
    refineGreenFromDifferences(cfa, W, H, rows, rgb, m, 0.85f, 3e-3f);
    // Red and blue again by RCD's rules, around the refined green. The residual interpolation
    // works on interleaved planes: split rows leave their layout as rcdRedBlue finishes them,
    // into planes RCD no longer needs, and the split planes become work planes.
    float* const vh = base + rcdVhPlane * n;
    float* const pq = base + rcdPqPlane * n;
    float* const spare[3] = {base + 3 * n, base + 4 * n, base + 6 * n};
    rcdRedBlue(cfa, W, H, rows, rgb, vh, pq, m + 2, RcdDiscriminations::kept, Reference ? nullptr : spare);
    float* const* const interleaved = Reference ? rgb : spare;
    float* const* const done = Reference ? spare : rgb;
    // Halfway towards residual interpolation.
    float* const work[7] = {done[0], done[1], done[2], vh, pq, base + 8 * n, base + 9 * n};
    // The twin runs the residual interpolation's whole-plane passes, as the method states them.
    if constexpr (Reference)
        blendResidualInterpolationReference(cfa, W, H, s, interleaved, work, m, 0.5f);
    else
        blendResidualInterpolation(cfa, W, H, s, interleaved, work, m, 0.5f);
    const float* planes[3] = {interleaved[0], interleaved[1], interleaved[2]};
    squareCentreInto(planes, s, halo, out);
}

} // namespace

// Output needs the refined green (one sample in) and red/blue around it: RCD's five more,
// the residual interpolation's seven.
static_assert(refinedHalo == rcdMargin + 1 + residualReach);

void demosaicRefined(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    refinedKernel<false>(in, halo, out, scratch, multiPassRows<false>(in.stride, in.width));
}
ARRIRAW_TARGET_AVX2 void demosaicRefinedAvx2(const MosaicView& in, int halo, const RgbView& out,
                                             DemosaicScratch& scratch) {
    if (in.width <= laneRowPitch)
        refinedKernel<false>(in, halo, out, scratch, SplitLaneRows<laneRowPitch>());
    else
        refinedKernel<false>(in, halo, out, scratch, multiPassRows<false>(in.stride, in.width));
}
void demosaicRefinedReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    refinedKernel<true>(in, halo, out, scratch, multiPassRows<true>(in.stride, in.width));
}

} // namespace ArriRaw::render
