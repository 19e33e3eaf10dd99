#pragma once
// Linear, black-subtracted, white-balanced mosaic samples of the crop, normalised to full
// scale, for any rectangle around it: positions outside the active area are mirrored back
// into it (x -> -x at the left edge), which keeps the Bayer phase. It also knows which stored
// samples are clipped, and the levels clipped samples carry.
#include <cstdint>
#include <vector>

#include "render/HighlightReconstruction.h"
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
    // `clipped` is set when any sample read is clipped, and left alone otherwise. With a
    // `clipMask` (the layout of dst), each sample's entry is 1 where it is clipped, else 0; with
    // `clippedRows` too (one entry a row), only the rows that hold a clipped sample get theirs,
    // and clippedRows says which (1) did.
    CfaPhase fill(int x0, int y0, int width, int height, float* dst, std::ptrdiff_t stride,
                  std::vector<std::uint16_t>& codes, bool& clipped, std::uint8_t* clipMask = nullptr,
                  std::uint8_t* clippedRows = nullptr) const;

    const ClipLevels& clipLevels() const noexcept { return clip_; }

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
    // Stored codes from clipCode_ up are clipped: the file's white level (full scale), or for
    // log-coded data the code full scale is encoded as.
    std::uint16_t clipCode_ = 0;
    ClipLevels clip_{};
};

// Reflects v into [0, size) about the edge samples, repeating for positions far outside.
int mirrorIndex(int v, int size) noexcept;

} // namespace ArriRaw::render
