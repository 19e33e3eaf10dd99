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
            // Words wholly inside the data are read directly; only the last one may be partial.
            const std::size_t wholeWords = raster_.bytes / 4;
            for (std::size_t n = 0; n < width; ++n) {
                const std::size_t bit = (first + n) * 12;
                const std::size_t word = bit / 32;
                const std::uint64_t pair = word + 1 < wholeWords
                                               ? (std::uint64_t(loadWord(word)) << 32) | loadWord(word + 1)
                                               : (std::uint64_t(wordAt(word)) << 32) | wordAt(word + 1);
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
    std::uint32_t loadWord(std::size_t index) const
    {
        std::uint32_t word;
        std::memcpy(&word, raster_.data + index * 4, 4);  // little-endian host
        return word;
    }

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

    // A ring of three unpacked raster rows around the output row: each row is unpacked once.
    const auto rowLength = static_cast<std::size_t>(rasterWidth);
    std::vector<std::uint16_t> ring(3 * rowLength);
    int ringRow[3] = {-1, -1, -1};
    const RowUnpacker unpacker(raster);
    const auto row = [&](int y) -> const std::uint16_t* {
        y = reflect(y, rasterHeight);
        const int slot = y % 3;
        std::uint16_t* data = ring.data() + static_cast<std::size_t>(slot) * rowLength;
        if (ringRow[slot] != y) {
            unpacker.unpack(y, data);
            ringRow[slot] = y;
        }
        return data;
    };

    FrameBuffer* planes[3] = {r, g, b};
    for (int j = 0; j < height; ++j) {
        const int y = raster.areaY + j;
        const std::uint16_t* below = row(y + 1);
        const std::uint16_t* here = row(y);
        const std::uint16_t* above = row(y - 1);
        std::uint16_t* out[3] = {planes[0]->scanline<std::uint16_t>(j), planes[1]->scanline<std::uint16_t>(j),
                                 planes[2]->scanline<std::uint16_t>(j)};
        // The non-green colour of this row: rows alternate between the raster's first-row colour
        // and the other one.
        const Channel rowColor = ((y % 2 == 0) != raster.blueFirstRow) ? Red : Blue;
        const Channel otherColor = rowColor == Red ? Blue : Red;
        std::uint16_t* outRow = out[rowColor];
        std::uint16_t* outGreen = out[Green];
        std::uint16_t* outOther = out[otherColor];
        for (int i = 0; i < width; ++i) {
            const int x = raster.areaX + i;
            const bool interior = x > 0 && x + 1 < rasterWidth;
            const int left = interior ? x - 1 : reflect(x - 1, rasterWidth);
            const int right = interior ? x + 1 : reflect(x + 1, rasterWidth);
            if ((x + y) % 2 == 0) {  // green: the row's colour left and right, the other above and below
                outGreen[i] = to16(here[x]);
                outRow[i] = to16((here[left] + here[right] + 1u) / 2u);
                outOther[i] = to16((above[x] + below[x] + 1u) / 2u);
            } else {
                outRow[i] = to16(here[x]);
                outGreen[i] = to16((here[left] + here[right] + above[x] + below[x] + 2u) / 4u);
                outOther[i] = to16((above[left] + above[right] + below[left] + below[right] + 2u) / 4u);
            }
        }
    }
}

} // namespace KelFB
