/*
 * Turns the header's full image area into three 16-bit planes. decodeFast opens the stored rows,
 * refuses an empty or oversized area and only then resizes the planes. It cuts the area to the
 * raster next: samples outside it are zeroed, and the rest goes to IOari::decode12Packed, which
 * does not check the area's bounds itself. The cut must therefore come before that call.
 */
#include "FastPath.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "ArriRaw/StoredRows.h"
#include "IOari.h"
#include "ReadLimits.h"
#include "ReadFailure.h"

namespace ioari {
namespace {

std::string describeArea(const ArriRawMeta::SensorArea& area)
{
    return "full image area " + std::to_string(area.Width) + " x " + std::to_string(area.Height) + " at " +
           std::to_string(area.X) + "," + std::to_string(area.Y);
}

// Samples of [start, start + length) that lie inside [0, size).
int insideLength(std::uint64_t start, std::uint64_t length, int size)
{
    const auto end = static_cast<std::uint64_t>(size);
    // Comparing with what is left after start avoids the sum start + length, and the first test
    // keeps end - start from wrapping. Start 100, length 50 and size 120 give 20; start 120 gives
    // 0.
    return start >= end ? 0 : static_cast<int>(std::min(length, end - start));
}

// Zeroes what lies right of `width` and below `height` in each plane: a reused buffer still holds
// the previous frame there.
void clearOutside(KelFB::FrameBuffer& fb, int width, int height)
{
    for (KelFB::FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) {
        const auto step = static_cast<std::size_t>(plane->pixelStep());
        for (int y = 0; y < plane->height(); ++y) {
            std::uint16_t* row = plane->scanline<std::uint16_t>(y);
            // Rows from height down are cleared from x = 0, the others from width on. Stepping by
            // pixelStep leaves the samples between this plane's own untouched.
            for (int x = y < height ? width : 0; x < plane->width(); ++x) row[std::size_t(x) * step] = 0;
        }
    }
}

} // namespace

void decodeFast(KelFB::FrameBuffer& fb, const ArriRaw::RawImageMetadata& metadata, const unsigned char* bytes,
                std::size_t size, int maxImageMB)
{
    ArriRaw::StoredRows rows;
    if (const auto status = rows.open(metadata, bytes, size); status.isError()) failRead("fast decode: ", status);
    const auto& area = metadata.arriFileHeader().Image.FullImage;
    // No planes can be made without pixels; an area off the raster still has them (zeros).
    if (area.Width == 0 || area.Height == 0) failRead("", "fast decode: " + describeArea(area) + " is empty");
    const auto largest = static_cast<std::uint32_t>(ArriRaw::StoredRows::maxRasterSide());
    if (area.Width > largest || area.Height > largest)
        failRead("", "fast decode: " + describeArea(area) + " has a side above " + std::to_string(largest));
    restructureOutput(fb, static_cast<int>(area.Width), static_cast<int>(area.Height), KelFB::FrameBuffer::USHORT,
                      maxImageMB);

    const int width = insideLength(area.X, area.Width, rows.rasterWidth());
    const int height = insideLength(area.Y, area.Height, rows.rasterHeight());
    if (width < fb.width() || height < fb.height()) clearOutside(fb, width, height);
    // Clearing comes before this return, so an area wholly off the raster yields zeroed planes.
    // Beyond it X and Y are below the raster's sides, so the casts to int lose nothing.
    if (width == 0 || height == 0) return;
    KelFB::FrameBuffer* g = fb.nextPlane();
    KelFB::FrameBuffer* b = g->nextPlane();
    KelFB::IOari::decode12Packed(&fb, g, b,
                                 {rows, static_cast<int>(area.X), static_cast<int>(area.Y), width, height});
}

} // namespace ioari
