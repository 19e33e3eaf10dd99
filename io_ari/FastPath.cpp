#include "FastPath.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "IOari.h"
#include "ReadLimits.h"
#include "ReadFailure.h"

namespace ioari {
namespace {

// Bytes of a raster in its data type, or 0 for a data type the fast path cannot read.
std::uint64_t rasterBytes(std::uint64_t width, std::uint64_t height, std::uint32_t dataType)
{
    const std::uint64_t samples = width * height;  // both at most 2^32: no overflow in 64 bits
    if (dataType == 1) return (samples * 12 + 7) / 8;
    if (dataType == 2 || dataType == 4) return samples * 2;
    return 0;
}

bool blueFirstRow(const char (&cameraType)[8])
{
    return std::memcmp(cameraType, "ALEXA65", 7) == 0 || std::memcmp(cameraType, "ALEXALF", 7) == 0;
}

} // namespace

void decodeFast(KelFB::FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header, const unsigned char* bytes,
                std::size_t size, int maxImageMB)
{
    const std::uint64_t rasterWidth = header.Image.Width;
    const std::uint64_t rasterHeight = header.Image.Height;
    const auto& area = header.Image.FullImage;
    const std::uint64_t needed = rasterBytes(rasterWidth, rasterHeight, header.Image.DataType);
    if (needed == 0)
        failRead("", "fast decode: data type " + std::to_string(header.Image.DataType) + " is not 1, 2 or 4");
    if (rasterWidth < 2 || rasterHeight < 2 || rasterWidth > 32768 || rasterHeight > 32768)
        failRead("", "fast decode: raster " + std::to_string(rasterWidth) + " x " + std::to_string(rasterHeight) +
                         " is outside 2..32768");
    if (header.ImageDataOffset > size || needed > size - header.ImageDataOffset)
        failRead("", "fast decode: image data needs " + std::to_string(needed) + " bytes at offset " +
                         std::to_string(header.ImageDataOffset) + ", the file has " + std::to_string(size));
    if (area.Width == 0 || area.Height == 0 || std::uint64_t(area.X) + area.Width > rasterWidth ||
        std::uint64_t(area.Y) + area.Height > rasterHeight)
        failRead("", "fast decode: full image area " + std::to_string(area.Width) + " x " + std::to_string(area.Height) +
                         " at " + std::to_string(area.X) + "," + std::to_string(area.Y) + " is not inside the " +
                         std::to_string(rasterWidth) + " x " + std::to_string(rasterHeight) + " raster");
    restructureOutput(fb, static_cast<int>(area.Width), static_cast<int>(area.Height), KelFB::FrameBuffer::USHORT,
                      maxImageMB);
    // The 12-bit stream is made of whole 32-bit words: when the sample count is 4 more than a
    // multiple of 8, the last samples sit in the two bytes after the exact count. Use them when
    // the file has them (the unpacker reads zeros beyond).
    std::uint64_t available = needed;
    if (header.Image.DataType == 1)
        available = std::min<std::uint64_t>((needed + 3) / 4 * 4, size - header.ImageDataOffset);
    KelFB::FrameBuffer* g = fb.nextPlane();
    KelFB::FrameBuffer* b = g->nextPlane();
    const KelFB::IOari::PackedRaster raster{bytes + header.ImageDataOffset,
                                            static_cast<std::size_t>(available),
                                            static_cast<int>(rasterWidth),
                                            static_cast<int>(rasterHeight),
                                            static_cast<int>(header.Image.DataType),
                                            static_cast<int>(area.X),
                                            static_cast<int>(area.Y),
                                            blueFirstRow(header.Camera.CameraType)};
    KelFB::IOari::decode12Packed(&fb, g, b, raster);
}

} // namespace ioari
