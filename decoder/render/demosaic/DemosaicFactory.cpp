// Debayer mode number -> kernel, chosen once per frame: the AVX2 variant where the CPU has it.
#include "render/demosaic/ClipSafeDemosaic.h"
#include "render/CpuDispatch.h"
#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicRcd.h"

namespace ArriRaw::render {
namespace {

struct Tier {
    const char* name;
    int halo;
    DemosaicKernel baseline, avx2, reference;
};

constexpr Tier tiers[] = {
    // Bilinear reads one sample round a pixel; its mosaic is as wide as the clip-safe step reads.
    {"bilinear", clipSafeRadius, demosaicBilinear, demosaicBilinearAvx2, demosaicBilinearReference},
    {"Malvar-He-Cutler", 2, demosaicMalvar, demosaicMalvarAvx2, demosaicMalvarReference},
    {"Hamilton-Adams", 3, demosaicEdgeDirected, demosaicEdgeDirectedAvx2, demosaicEdgeDirectedReference},
    {"Hamilton-Adams, refined by colour differences", 5, demosaicEdgeDirectedRefined, demosaicEdgeDirectedRefinedAvx2,
     demosaicEdgeDirectedRefinedReference},
    {"RCD", rcdMargin, demosaicRcd, demosaicRcdAvx2, demosaicRcdReference},
    {"RCD, refined by colour differences and residual interpolation", refinedHalo, demosaicRefined, demosaicRefinedAvx2,
     demosaicRefinedReference},
};

static_assert([] {
    for (const Tier& t : tiers)
        if (t.halo < clipSafeRadius) return false;
    return true;
}());

DemosaicMethod methodOf(const Tier& t) {
    return {t.name, t.halo, cpuHasAvx2() ? t.avx2 : t.baseline, t.baseline, t.reference};
}

} // namespace

const DemosaicMethod& demosaicMethodFor(int debayerMode) noexcept {
    static const DemosaicMethod methods[] = {methodOf(tiers[0]), methodOf(tiers[1]), methodOf(tiers[2]),
                                             methodOf(tiers[3]), methodOf(tiers[4]), methodOf(tiers[5])};
    if (debayerMode < 0 || debayerMode > 5) debayerMode = 5;
    return methods[debayerMode];
}

} // namespace ArriRaw::render
