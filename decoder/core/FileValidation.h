#pragma once
// Every check a file passes before the decoder believes its header: one function per concern,
// all called from validateFile in a fixed order, the first failure reported. Later stages take a
// ValidatedFile and need not check again.
#include <cstddef>
#include <cstdint>

#include "ArriRaw/ErrorValue.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "render/RenderJob.h"

namespace ArriRaw::core {

inline constexpr std::size_t headerBytes = sizeof(ArriRawMeta::ArriFileHeaderV3);
inline constexpr std::uint32_t minSide = 2;
inline constexpr std::uint32_t maxSide = 32768;
inline constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;

struct ValidatedFile {
    ArriRawMeta::ArriFileHeaderV3 header;  // as stored
    int rasterWidth = 0, rasterHeight = 0;
    int dataType = 0, dataSpace = 0;
    std::uint64_t dataOffset = 0, dataBytes = 0;
    render::Rect activeArea, fullArea;      // usable versions of the stored areas
};

// Exact byte count of the image data of a raster (type 1: 12 bits per sample, else 16).
std::uint64_t imageDataBytes(std::uint32_t dataType, std::uint64_t width, std::uint64_t height) noexcept;

// The stored area with its sizes made even, or the whole raster when that is empty or does not
// lie inside the raster.
render::Rect usableArea(const ArriRawMeta::SensorArea& area, int rasterWidth, int rasterHeight) noexcept;

// The checks on the header's own values (magic, marker, sizes, data type and space, areas);
// everything but the file's length and the image data's place in it.
ErrorValue validateHeader(const ArriRawMeta::ArriFileHeaderV3& header, ValidatedFile& out) noexcept;

// The whole file: at least a header long, a valid header, and all image data inside the file.
ErrorValue validateFile(const std::uint8_t* bytes, std::size_t size, ValidatedFile& out) noexcept;

} // namespace ArriRaw::core
