#pragma once
// renderFrame with the knobs the tests turn: tile size and the reference kernels.
#include "render/RenderJob.h"

namespace ArriRaw::render {

struct RenderOptions {
    int tileWidth = 0, tileHeight = 0;  // output pixels per tile; 0: the renderer's choice
    bool referenceKernels = false;      // scalar reference twins of the demosaic kernels
    bool highlightHandling = true;      // off: clipped samples keep their white-balanced levels
};

template <class T>
ErrorValue renderFrameWithOptions(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                                  std::size_t fileSize, const OutputPlanes<T>& out,
                                  const RenderOptions& options) noexcept;

// Image the demosaic (or the binning) produces from the crop, before resampling.
struct WorkSize {
    int width, height;
};
WorkSize workSize(const RenderSettings& settings) noexcept;

// Output size limits against the work size, per axis (keep a tile's source region bounded).
inline constexpr int maxDownscale = 16;
inline constexpr int maxUpscale = 8;

// The contract checks renderFrame makes before it reads anything.
template <class T>
ErrorValue validateRenderJob(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                             std::size_t fileSize, const OutputPlanes<T>& out) noexcept;

} // namespace ArriRaw::render
