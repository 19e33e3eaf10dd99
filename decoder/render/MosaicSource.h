#pragma once
// Linear, black-subtracted, white-balanced mosaic samples of the crop, normalised to full
// scale, for any rectangle around it: positions outside the active area are mirrored back
// into it (x -> -x at the left edge), which keeps the Bayer phase.
#include <cstdint>
#include <vector>

#include "render/MosaicTile.h"
#include "render/RenderJob.h"
#include "render/Unpack.h"

namespace ArriRaw::render {

class MosaicSource {
public:
    // source and settings have been validated; the raster fits the file.
    MosaicSource(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                 std::size_t fileSize);

    // Fills width x height samples whose top-left is crop position (x0, y0) into dst (stride in
    // floats) and returns the Bayer phase of dst's first sample. `codes` holds at least the
    // area width.
    CfaPhase fill(int x0, int y0, int width, int height, float* dst, std::ptrdiff_t stride,
                  std::vector<std::uint16_t>& codes) const;

    CfaPhase phaseAt(int cropX, int cropY) const noexcept;

private:
    int mirrorX(int areaX) const noexcept;
    int mirrorY(int areaY) const noexcept;

    RowUnpacker unpacker_;
    Rect area_;
    int cropX_, cropY_;
    CfaPhase rasterPhase_;
    float gain_[3];
    std::vector<float> linear_;  // code -> (linear code - black) / full scale
};

// Reflects v into [0, size) about the edge samples, repeating for positions far outside.
int mirrorIndex(int v, int size) noexcept;

} // namespace ArriRaw::render
