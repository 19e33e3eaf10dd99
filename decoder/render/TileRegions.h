#pragma once
// The regions a tile reads at each stage, worked out once from what each stage declares it reads
// around what it writes (as libjxl's render-pipeline stages declare their borders): sharpening
// `sharpenHalo` output pixels (Sharpen.h), resampling its filters' source spans (Resample.h),
// the demosaic its tier's halo (Demosaic.h) or the binning `divisor` samples per bin
// (ProxyBin.h), and highlight reconstruction `highlightReach` samples around the mosaic it
// rebuilds (HighlightReconstruction.h). Each region is the one before grown by the next stage's
// halo, back from the output to the stored mosaic.
#include "render/RenderJob.h"

namespace ArriRaw::render {

class AxisFilter;

// The frame's stages, as far as their reads go.
struct TileStages {
    int outWidth = 0, outHeight = 0;  // the frame; the sharpening repeats its edge samples
    bool sharpen = false;
    const AxisFilter* fx = nullptr;  // the resampling's filters; null when the frame is not resampled
    const AxisFilter* fy = nullptr;
    int proxyDivisor = 1;  // above 1: proxy bins in place of the demosaic
    int demosaicHalo = 0;
};

struct TileRegions {
    Rect output;     // the pixels the tile writes
    Rect sharpened;  // output pixels the sharpening reads (the tile itself when not sharpening)
    Rect work;       // work pixels the resampling reads (`sharpened` when not resampling)
    Rect mosaic;     // mosaic samples the demosaic or the binning reads
    Rect clipFill;   // mosaic samples the highlight reconstruction reads (filled where the tile clips)
};

TileRegions tileRegions(const TileStages& stages, const Rect& output) noexcept;

} // namespace ArriRaw::render
