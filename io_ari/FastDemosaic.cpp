// The "fast" debayer: the stored sensor values, unpacked and bilinearly demosaiced straight into
// the three 16-bit planes, with no colour processing at all.
#include <algorithm>
#include <cstring>
#include <vector>

#include "IOari.h"
#include "KelFB/FrameBuffer.h"

namespace KelFB {
namespace {

// One raster row of samples, as stored (12-bit values for data types 1 and 2).
class RowUnpacker {
public:
    explicit RowUnpacker(const IOari::PackedRaster& raster) : raster_(raster) {}

    void unpack(int y, std::uint16_t* out) const
    {
        const auto width = static_cast<std::size_t>(raster_.rasterWidth);
        const std::size_t first = static_cast<std::size_t>(y) * width;
        if (raster_.dataType == 1) {
            // One continuous bit stream of 12-bit fields, read from the top bit of each
            // little-endian 32-bit word down; neighbouring columns are swapped in pairs.
            for (std::size_t n = 0; n < width; ++n) {
                const std::size_t bit = (first + n) * 12;
                const std::size_t word = bit / 32;
                const std::uint64_t pair = (std::uint64_t(wordAt(word)) << 32) | wordAt(word + 1);
                out[n ^ 1] = static_cast<std::uint16_t>((pair >> (52 - bit % 32)) & 0xFFF);
            }
        } else {
            const unsigned char* row = raster_.data + first * 2;
            const std::uint16_t mask = raster_.dataType == 2 ? 0x0FFF : 0xFFFF;
            for (std::size_t x = 0; x < width; ++x)
                out[x] = static_cast<std::uint16_t>((row[2 * x] | (row[2 * x + 1] << 8)) & mask);
        }
    }

private:
    // A little-endian word of the stream; bytes beyond the data read as zero (the last word of
    // a stream may be partial).
    std::uint32_t wordAt(std::size_t index) const
    {
        const std::size_t offset = index * 4;
        if (offset >= raster_.bytes) return 0;
        unsigned char bytes[4] = {0, 0, 0, 0};
        std::memcpy(bytes, raster_.data + offset, std::min<std::size_t>(4, raster_.bytes - offset));
        return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
               std::uint32_t(bytes[3]) << 24;
    }

    const IOari::PackedRaster& raster_;
};

enum Channel { Red = 0, Green = 1, Blue = 2 };

// Reflects an index that runs off the raster by two, which keeps its colour-filter phase.
int reflect(int i, int size) { return i < 0 ? -i : (i >= size ? 2 * (size - 1) - i : i); }

} // namespace

void IOari::decode12Packed(FrameBuffer* r, FrameBuffer* g, FrameBuffer* b, const PackedRaster& raster)
{
    const int width = r->width();
    const int height = r->height();
    const int rasterWidth = raster.rasterWidth;
    const int rasterHeight = raster.rasterHeight;
    const bool twelveBit = raster.dataType != 4;
    const auto to16 = [twelveBit](unsigned v) {
        return static_cast<std::uint16_t>(twelveBit ? (v << 4) | (v >> 8) : v);
    };

    // Three unpacked raster rows around the output row: above, at, below.
    std::vector<std::uint16_t> rows(3 * static_cast<std::size_t>(rasterWidth));
    const RowUnpacker unpacker(raster);
    const auto rowOf = [&](int k) { return rows.data() + static_cast<std::size_t>(k) * rasterWidth; };

    FrameBuffer* planes[3] = {r, g, b};
    for (int j = 0; j < height; ++j) {
        const int y = raster.areaY + j;
        for (int k = 0; k < 3; ++k) unpacker.unpack(reflect(y - 1 + k, rasterHeight), rowOf(k));
        const std::uint16_t* above = rowOf(0);
        const std::uint16_t* here = rowOf(1);
        const std::uint16_t* below = rowOf(2);
        std::uint16_t* out[3] = {planes[0]->scanline<std::uint16_t>(j), planes[1]->scanline<std::uint16_t>(j),
                                 planes[2]->scanline<std::uint16_t>(j)};
        // The non-green colour of this row: rows alternate between the raster's first-row colour
        // and the other one.
        const bool firstRowParity = y % 2 == 0;
        const Channel rowColor = (firstRowParity != raster.blueFirstRow) ? Red : Blue;
        const Channel otherColor = rowColor == Red ? Blue : Red;
        for (int i = 0; i < width; ++i) {
            const int x = raster.areaX + i;
            const int left = reflect(x - 1, rasterWidth);
            const int right = reflect(x + 1, rasterWidth);
            const unsigned centre = here[x];
            const unsigned horizontal = (here[left] + here[right] + 1u) / 2u;
            const unsigned vertical = (above[x] + below[x] + 1u) / 2u;
            if ((x + y) % 2 == 0) {  // green: the row's colour left and right, the other above and below
                out[Green][i] = to16(centre);
                out[rowColor][i] = to16(horizontal);
                out[otherColor][i] = to16(vertical);
            } else {
                const unsigned cross = (here[left] + here[right] + above[x] + below[x] + 2u) / 4u;
                const unsigned diagonal = (above[left] + above[right] + below[left] + below[right] + 2u) / 4u;
                out[rowColor][i] = to16(centre);
                out[Green][i] = to16(cross);
                out[otherColor][i] = to16(diagonal);
            }
        }
    }
}

} // namespace KelFB
