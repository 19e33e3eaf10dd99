// Tier 4: RCD (see DemosaicRcd.h) in the square-root domain (DemosaicSquareRoot.h).
#include "render/demosaic/DemosaicRcd.h"

#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicSquareRoot.h"

namespace ArriRaw::render {
namespace {

template <bool Reference>
ARRIRAW_FORCE_INLINE void rcdKernel(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    const auto rows = multiPassRows<Reference>(in.stride, in.width);
    const std::size_t n = std::size_t(in.stride) * in.height;
    float* base = scratch.planes(rcdPlaneCount + 1, n);
    const MosaicView sq = squareRootMosaic(in, base + rcdPlaneCount * n, rows);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes(sq, rows, rgb, scratch);
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    squareCentreInto(planes, rows, halo, out);
}

} // namespace

void demosaicRcd(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    rcdKernel<false>(in, halo, out, scratch);
}
ARRIRAW_TARGET_AVX2 void demosaicRcdAvx2(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    rcdKernel<false>(in, halo, out, scratch);
}
void demosaicRcdReference(const MosaicView& in, int halo, const RgbView& out, DemosaicScratch& scratch) {
    rcdKernel<true>(in, halo, out, scratch);
}

} // namespace ArriRaw::render
