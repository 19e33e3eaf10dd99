#pragma once
// Proxy pixels straight from the mosaic: divisor 2 turns each 2x2 Bayer quad into one RGB pixel
// (the two greens averaged), divisor 4 averages 2x2 quads.
#include "render/MosaicTile.h"
#include "render/RenderJob.h"

namespace ArriRaw::render {

// The mosaic samples that make up the bins `bins`: divisor x divisor each, none around them.
constexpr Rect binnedSamples(const Rect& bins, int divisor) noexcept {
    return {bins.x * divisor, bins.y * divisor, bins.width * divisor, bins.height * divisor};
}

// `in` holds out.width * divisor x out.height * divisor samples.
void binMosaic(const MosaicView& in, int divisor, const RgbView& out) noexcept;

} // namespace ArriRaw::render
