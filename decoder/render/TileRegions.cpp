/*
 * Works back from a tile's output rectangle to the input each stage needs, each step starting from
 * the rectangle just found.
 */
#include "render/TileRegions.h"

#include <algorithm>

#include "render/HighlightReconstruction.h"
#include "render/ProxyBin.h"
#include "render/Resample.h"
#include "render/Sharpen.h"

namespace ArriRaw::render {
namespace {

Rect grown(const Rect& r, int halo) noexcept {
    return {r.x - halo, r.y - halo, r.width + 2 * halo, r.height + 2 * halo};
}

Rect insideFrame(const Rect& r, int width, int height) noexcept {
    const int x0 = std::max(0, r.x), y0 = std::max(0, r.y);
    const int x1 = std::min(width, r.x + r.width), y1 = std::min(height, r.y + r.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

TileRegions tileRegions(const TileStages& stages, const Rect& output) noexcept {
    TileRegions t;
    t.output = output;
    // In a frame 100 wide, a tile covering columns 0 to 63 grows to -2 to 65 and is cut to 0 to
    // 65; the filters below have no entries outside the frame.
    t.sharpened = stages.sharpen ? insideFrame(grown(output, sharpenHalo), stages.outWidth, stages.outHeight) : output;
    t.work = t.sharpened;
    if (stages.fx) {
        const Rect& o = t.sharpened;
        t.work.x = stages.fx->firstSource(o.x);
        t.work.width = stages.fx->endSource(o.x + o.width) - t.work.x;
        t.work.y = stages.fy->firstSource(o.y);
        t.work.height = stages.fy->endSource(o.y + o.height) - t.work.y;
    }
    t.mosaic = stages.proxyDivisor > 1 ? binnedSamples(t.work, stages.proxyDivisor) : grown(t.work, stages.demosaicHalo);
    // Not cut to the frame, so near its edges the region can start at negative coordinates.
    t.clipFill = grown(t.mosaic, highlightReach);
    return t;
}

} // namespace ArriRaw::render
