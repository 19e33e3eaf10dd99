// Tier 4: RCD (see DemosaicRcd.h).
#include "render/DemosaicRcd.h"

#include "render/Demosaic.h"

namespace ArriRaw::render {
namespace {

// Runs RCD over the whole mosaic, halo included, in per-thread scratch planes, then copies out the
// centre.
template <bool Reference>
ARRIRAW_FORCE_INLINE void runRcd(const MosaicView& in, int halo, const RgbView& out) {
    const std::size_t n = std::size_t(in.stride) * in.height;
    // A larger request later on this thread may move the storage, so these pointers must not
    // outlive the call.
    float* base = DemosaicScratch::planes(rcdPlaneCount, n);
    float* rgb[3] = {base, base + n, base + 2 * n};
    rcdPlanes<Reference>(in, rgb);
    const float* planes[3] = {rgb[0], rgb[1], rgb[2]};
    // Needs halo >= rcdMargin, as pixels nearer the edge are not valid.
    copyCentre(planes, in.stride, halo, out);
}

} // namespace

void demosaicRcd(const MosaicView& in, int halo, const RgbView& out) { runRcd<false>(in, halo, out); }
ARRIRAW_TARGET_AVX2 void demosaicRcdAvx2(const MosaicView& in, int halo, const RgbView& out) { runRcd<false>(in, halo, out); }
void demosaicRcdReference(const MosaicView& in, int halo, const RgbView& out) { runRcd<true>(in, halo, out); }

} // namespace ArriRaw::render
