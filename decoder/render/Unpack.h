#pragma once
// Reads stored sample codes out of the file's raster, for data types 1 (12-bit packed),
// 2 (12-bit in 16-bit words) and 4 (16-bit).
#include <cstddef>
#include <cstdint>

#include "render/RenderJob.h"

namespace ArriRaw::render {

// Bytes the raster occupies from the data offset, or 0 for an unknown data type. The packed
// stream is whole 32-bit words: where its samples end half-way into the last word (width x height
// 4 more than a multiple of 8), that word's other half still holds bits of the last two samples.
std::uint64_t rasterByteCount(const SourceFormat& source) noexcept;

// True when the whole raster, every byte the unpacker reads, lies inside [file, file + fileSize).
bool rasterFitsFile(const SourceFormat& source, std::size_t fileSize) noexcept;

class RowUnpacker {
public:
    // The caller has checked rasterFitsFile.
    RowUnpacker(const SourceFormat& source, const std::uint8_t* file, std::size_t fileSize) noexcept;

    // Codes of raster row `row`, columns [x0, x0 + count), which lie inside the raster.
    void unpack(int row, int x0, int count, std::uint16_t* out) const noexcept;

private:
    void unpackPacked12(std::uint64_t first, int count, std::uint16_t* out) const noexcept;

    const std::uint8_t* data_ = nullptr;
    std::uint64_t dataBytes_ = 0;
    int width_ = 0;
    int dataType_ = 0;
    bool avx2_ = false;  // the packed stream's runs of whole groups by AVX2
};

} // namespace ArriRaw::render
