// Tier 4: RCD (see DemosaicRcd.h) in the square-root domain (DemosaicSquareRoot.h), its green at
// red/blue sites moved halfway towards the one from the neighbours' colour differences before red
// and blue are made: +0.4 dB on scikit-image's photographs (bench/QualityCheck.cpp) for one pass
// over half the sites (three quarters of the step: 0.05 dB more there, but then tier 5 leads it
// by less than 0.5 dB on fine texture).
#include "render/demosaic/DemosaicRcd.h"

#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

// rows: the layout of the kernel's planes (DemosaicPlaneRows.h), rows.s apart.
template <class Rows>
ARRIRAW_FORCE_INLINE void rcdKernel(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch,
                                    const Rows& rows) {
    const std::size_t n = std::size_t(rows.s) * in.height;
    float* base = scratch.planes(rcdPlaneCount + 1, n);
    const MosaicView sq = squareRootMosaic(in, base + rcdPlaneCount * n, rows);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes(sq, rows, rgb, scratch, RcdDiscriminations::compute, 0.5f);
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    squareCentreInto(planes, rows, halo, out);
}

} // namespace

void demosaicRcd(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    rcdKernel(in, halo, out, scratch, multiPassRows<false>(in.stride, in.width));
}
ARRIRAW_TARGET_AVX2 void demosaicRcdAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    if (in.width <= laneRowPitch)
        rcdKernel(in, halo, out, scratch, SplitLaneRows<laneRowPitch>());
    else
        rcdKernel(in, halo, out, scratch, multiPassRows<false>(in.stride, in.width));
}
void demosaicRcdReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    rcdKernel(in, halo, out, scratch, multiPassRows<true>(in.stride, in.width));
}

} // namespace ArriRaw::render
