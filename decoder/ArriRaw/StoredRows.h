#pragma once
// The stored sample codes of a file's raster, row by row, read by the renderer's own unpacker:
// for a host that shows the mosaic itself (a quick preview) rather than a rendered frame.
#include <cstddef>
#include <cstdint>

#include "ArriRaw/CfaPhase.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"

namespace ArriRaw {

class RawImageMetadata;

class ARRIRAW_API StoredRows {
public:
    StoredRows() noexcept;

    // Validates the file `bytes` (the whole file) as read(metadata, ...) does, with the same
    // messages. After a failure the raster is 0 x 0 and nothing may be read.
    ErrorValue open(const void* bytes, unsigned long size) noexcept;
    // The same for a file whose header `metadata` holds (ArriRawImageDecoder::readHeader), which is
    // not checked again: only that the file holds its image data.
    ErrorValue open(const RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept;

    // The largest raster width or height a file may have.
    static int maxRasterSide() noexcept;

    int rasterWidth() const noexcept { return width_; }
    int rasterHeight() const noexcept { return height_; }
    int dataType() const noexcept { return dataType_; }
    // The colour filter of the camera: phase().colorAt(x, y) is the Channel over stored pixel
    // (x, y).
    const CfaPhase& phase() const noexcept { return phase_; }

    // Codes of raster row `row`, columns [x0, x0 + count), which lie inside the raster: 12-bit
    // values for data types 1 and 2, 16-bit for 4. open() has seen the whole raster in the file,
    // the packed stream's last 32-bit word included.
    void read(int row, int x0, int count, std::uint16_t* out) const noexcept;

private:
    const std::uint8_t* file_ = nullptr;  // the whole file, as open() was given it
    std::size_t fileSize_ = 0;
    std::uint64_t dataOffset_ = 0;
    CfaPhase phase_;
    int width_ = 0, height_ = 0, dataType_ = 0;
};

} // namespace ArriRaw
