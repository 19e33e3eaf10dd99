#pragma once
// Every check a file passes before the decoder believes its header: one function per concern,
// called in a fixed order, the first failure reported. What passes is a ValidatedFile, which only
// these functions make: a later stage that takes one need not check again.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "render/RenderJob.h"

namespace ArriRaw::core {

inline constexpr std::size_t headerBytes = sizeof(ArriRawMeta::ArriFileHeaderV3);

class ValidatedFile {
public:
    const ArriRawMeta::ArriFileHeaderV3& header() const noexcept { return header_; }  // as stored
    int rasterWidth() const noexcept { return rasterWidth_; }
    int rasterHeight() const noexcept { return rasterHeight_; }
    int dataType() const noexcept { return dataType_; }
    int dataSpace() const noexcept { return dataSpace_; }
    std::uint64_t dataOffset() const noexcept { return dataOffset_; }
    std::uint64_t dataBytes() const noexcept { return dataBytes_; }
    // Usable versions of the stored areas (see usableArea).
    const render::Rect& activeArea() const noexcept { return activeArea_; }
    const render::Rect& fullArea() const noexcept { return fullArea_; }

private:
    explicit ValidatedFile(const ArriRawMeta::ArriFileHeaderV3& header) noexcept;
    friend ErrorValue validateHeader(const ArriRawMeta::ArriFileHeaderV3&, std::optional<ValidatedFile>&) noexcept;
    friend ValidatedFile validatedFileOf(const RawImageMetadata&) noexcept;

    ArriRawMeta::ArriFileHeaderV3 header_;
    int rasterWidth_, rasterHeight_;
    int dataType_, dataSpace_;
    std::uint64_t dataOffset_, dataBytes_;
    render::Rect activeArea_, fullArea_;
};

// Byte count of the image data of a raster (type 1: 12 bits per sample in whole 32-bit words,
// else 16 bits per sample).
std::uint64_t imageDataBytes(std::uint32_t dataType, std::uint64_t width, std::uint64_t height) noexcept;

// The stored area with its sizes made even, or the whole raster when that is empty or does not
// lie inside the raster.
render::Rect usableArea(const ArriRawMeta::SensorArea& area, int rasterWidth, int rasterHeight) noexcept;

// The checks on the header's own values (magic, marker, sizes, data type and space); everything
// but the file's length and the image data's place in it. `out` is set only on success.
ErrorValue validateHeader(const ArriRawMeta::ArriFileHeaderV3& header, std::optional<ValidatedFile>& out) noexcept;

// The first `size` bytes of a file: at least a header long, and a valid header.
ErrorValue validateHead(const std::uint8_t* bytes, std::size_t size, std::optional<ValidatedFile>& out) noexcept;

// The image data of a valid header inside a file of `fileSize` bytes, and not inside the header.
ErrorValue checkImageData(const ValidatedFile& file, std::size_t fileSize) noexcept;

// The whole file: validateHead, then checkImageData. `out` is set only on success.
ErrorValue validateFile(const std::uint8_t* bytes, std::size_t size, std::optional<ValidatedFile>& out) noexcept;

// The file whose header ArriRawImageDecoder::read validated into `metadata`; metadata.isValid()
// must hold. Nothing is checked again.
ValidatedFile validatedFileOf(const RawImageMetadata& metadata) noexcept;

} // namespace ArriRaw::core
