/*
 * Decides whether a header and the place of its image data can be used, returning the first
 * failure, or an empty error when all is well. The header is copied out of the file's bytes, its
 * values are tested, and only then is a ValidatedFile built; the data's extent is tested last,
 * from that object. The order matters: building narrows the unsigned sizes to int and computes a
 * byte count, which relies on the limits having been enforced.
 */
#include "core/FileValidation.h"

#include <cstring>

#include "ArriRaw/Limits.h"
#include "core/ByteStream.h"
#include "render/Unpack.h"

namespace ArriRaw::core {
namespace {

ErrorValue checkLength(const ByteStream& file) noexcept {
    if (!file.contains(0, headerBytes))
        return fail("file is %zu bytes, shorter than the %zu-byte header", file.size(), headerBytes);
    return {};
}

ErrorValue checkMagic(const ArriRawMeta::ArriFileHeaderV3& h) noexcept {
    ByteStream magic(reinterpret_cast<const std::uint8_t*>(h.Magic), sizeof h.Magic);
    if (!magic.expect("ARRI")) {
        const auto* b = reinterpret_cast<const unsigned char*>(h.Magic);
        return fail("magic is %02x %02x %02x %02x, expected \"ARRI\" (41 52 52 49)", b[0], b[1], b[2], b[3]);
    }
    return {};
}

ErrorValue checkByteOrder(const ArriRawMeta::ArriFileHeaderV3& h) noexcept {
    std::uint8_t b[4];
    std::memcpy(b, &h.ByteOrder, 4);
    ByteStream marker(b, 4);
    // The marker is compared as bytes in stored order, so the result does not depend on the host's
    // endianness. Each attempt reads from its own copy of the stream.
    if (ByteStream(marker).expect("\x12\x34\x56\x78") || ByteStream(marker).expect("\x78\x56\x34\x12")) return {};
    return fail("byte-order marker is %02x %02x %02x %02x, expected 12 34 56 78 or 78 56 34 12", b[0], b[1], b[2], b[3]);
}

// Both limits are themselves allowed. An even side keeps the raster made of whole 2 x 2
// colour-filter cells.
ErrorValue checkSide(const char* name, std::uint32_t value) noexcept {
    if (value < limits::minSide || value > limits::maxSide)
        return fail("image %s %u is outside %u..%u", name, value, limits::minSide, limits::maxSide);
    if (value % 2) return fail("image %s %u is odd, it must be even", name, value);
    return {};
}

ErrorValue checkRasterSize(const ArriRawMeta::ArriFileHeaderV3& h) noexcept {
    if (auto e = checkSide("width", h.Image.Width)) return e;
    if (auto e = checkSide("height", h.Image.Height)) return e;
    // The area has a limit of its own, beyond those on the sides. Widening one operand first makes
    // the multiplication 64-bit.
    const std::uint64_t pixels = std::uint64_t{h.Image.Width} * h.Image.Height;
    if (pixels > limits::maxPixels)
        return fail("image size %u x %u = %llu pixels exceeds the limit of %llu", h.Image.Width, h.Image.Height,
                    static_cast<unsigned long long>(pixels), static_cast<unsigned long long>(limits::maxPixels));
    return {};
}

ErrorValue checkDataType(const ArriRawMeta::ArriFileHeaderV3& h) noexcept {
    const std::uint32_t t = h.Image.DataType;
    if (t != 1 && t != 2 && t != 4)
        return fail("image data type %u is not 1 (12-bit packed), 2 (12-bit in 16-bit words) or 4 (16-bit)", t);
    return {};
}

// Any other encoding is refused: decoding it as linear would give a plausible but wrong picture.
ErrorValue checkDataSpace(const ArriRawMeta::ArriFileHeaderV3& h) noexcept {
    const std::uint32_t s = h.Image.DataSpace;
    if (s != 0 && s != 1) return fail("image data space %u is not 0 (linear) or 1 (LogC)", s);
    return {};
}

} // namespace

std::uint64_t imageDataBytes(std::uint32_t dataType, std::uint64_t width, std::uint64_t height) noexcept {
    // What the unpacker reads, so that a file that passes holds every byte of it.
    render::SourceFormat source;
    source.rasterWidth = static_cast<int>(width);  // both at most 2^15 after the size checks
    source.rasterHeight = static_cast<int>(height);
    source.dataType = static_cast<int>(dataType);
    return render::rasterByteCount(source);
}

render::Rect usableArea(const ArriRawMeta::SensorArea& area, int rasterWidth, int rasterHeight) noexcept {
    // Clearing the lowest bit rounds down to even: 2881 becomes 2880, and 1 becomes 0, which then
    // counts as empty.
    const std::uint64_t w = area.Width & ~1u, h = area.Height & ~1u;
    // The sums are 64-bit so that a huge origin cannot wrap: X = 4294967295 with w = 2 would give
    // 1 in 32 bits and seem to fit.
    if (w == 0 || h == 0 || std::uint64_t{area.X} + w > static_cast<std::uint64_t>(rasterWidth) ||
        std::uint64_t{area.Y} + h > static_cast<std::uint64_t>(rasterHeight))
        return {0, 0, rasterWidth, rasterHeight};
    // The origin is passed on as stored, so it may be odd even though the sizes are even.
    return {static_cast<int>(area.X), static_cast<int>(area.Y), static_cast<int>(w), static_cast<int>(h)};
}

// The two areas are computed from rasterWidth_ and rasterHeight_. Members are initialised in the
// order of their declaration, so the raster sizes must stay declared ahead of the areas.
ValidatedFile::ValidatedFile(const ArriRawMeta::ArriFileHeaderV3& h) noexcept
    : header_(h),
      rasterWidth_(static_cast<int>(h.Image.Width)),
      rasterHeight_(static_cast<int>(h.Image.Height)),
      dataType_(static_cast<int>(h.Image.DataType)),
      dataSpace_(static_cast<int>(h.Image.DataSpace)),
      dataOffset_(h.ImageDataOffset),
      dataBytes_(imageDataBytes(h.Image.DataType, h.Image.Width, h.Image.Height)),
      activeArea_(usableArea(h.Image.ActiveImage, rasterWidth_, rasterHeight_)),
      fullArea_(usableArea(h.Image.FullImage, rasterWidth_, rasterHeight_)) {}

// On failure `out` is left as it was, not cleared; validateHead resets it before calling here.
ErrorValue validateHeader(const ArriRawMeta::ArriFileHeaderV3& h, std::optional<ValidatedFile>& out) noexcept {
    if (auto e = checkMagic(h)) return e;
    if (auto e = checkByteOrder(h)) return e;
    if (auto e = checkRasterSize(h)) return e;
    if (auto e = checkDataType(h)) return e;
    if (auto e = checkDataSpace(h)) return e;
    // The object is made here because the constructor is private: this function is a friend,
    // std::optional is not.
    out.emplace(ValidatedFile(h));
    return {};
}

ErrorValue validateHead(const std::uint8_t* bytes, std::size_t size, std::optional<ValidatedFile>& out) noexcept {
    out.reset();
    ByteStream head(bytes, size);
    if (auto e = checkLength(head)) return e;
    ArriRawMeta::ArriFileHeaderV3 header;
    // Copying into a local header means `bytes` needs no particular alignment. The result can be
    // ignored since checkLength has already shown that enough bytes are there.
    head.readBytes(&header, headerBytes);
    return validateHeader(header, out);
}

ErrorValue checkImageData(const ValidatedFile& file, std::size_t fileSize) noexcept {
    const std::uint64_t offset = file.dataOffset();
    if (offset < headerBytes)
        return fail("image data offset %llu lies inside the %zu-byte header", static_cast<unsigned long long>(offset),
                    headerBytes);
    const std::uint64_t bytes = file.dataBytes();
    // The first test keeps the subtraction from wrapping, and subtracting avoids a sum that could
    // overflow. With a file of 10000 bytes and offset 9000, 1000 bytes pass and 1200 are refused.
    if (offset > fileSize || bytes > fileSize - offset)
        return fail("image data needs %llu bytes at offset %llu, the file has %zu", static_cast<unsigned long long>(bytes),
                    static_cast<unsigned long long>(offset), fileSize);
    return {};
}

ErrorValue validateFile(const std::uint8_t* bytes, std::size_t size, std::optional<ValidatedFile>& out) noexcept {
    out.reset();
    // Held in a local so that a good header with bad image data leaves `out` empty.
    std::optional<ValidatedFile> checked;
    if (auto e = validateHead(bytes, size, checked)) return e;
    if (auto e = checkImageData(*checked, size)) return e;
    out = std::move(checked);
    return {};
}

// Derives the sizes and areas anew from the stored header. The data's extent is not covered, so a
// caller with a buffer still needs checkImageData.
ValidatedFile validatedFileOf(const RawImageMetadata& metadata) noexcept { return ValidatedFile(metadata.arriFileHeader()); }

} // namespace ArriRaw::core
