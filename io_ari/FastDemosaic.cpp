// The "fast" debayer: the stored sensor values, read by the decoder's unpacker and bilinearly
// demosaiced straight into the three 16-bit planes, with no colour processing at all.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArriRaw/StoredRows.h"
#include "IOari.h"
#include "KelFB/FrameBuffer.h"
#include "render/MosaicTile.h"

namespace KelFB {
namespace {

using ArriRaw::Channel;

// Reflects an index that runs off the raster by two, which keeps its colour-filter phase.
int reflect(int i, int size) { return i < 0 ? -i : (i >= size ? 2 * (size - 1) - i : i); }

} // namespace

void IOari::decode12Packed(FrameBuffer* r, FrameBuffer* g, FrameBuffer* b, const StoredArea& area)
{
    const ArriRaw::StoredRows& rows = area.rows;
    const int rasterWidth = rows.rasterWidth();
    const int rasterHeight = rows.rasterHeight();
    const ArriRaw::CfaPhase phase = rows.phase();
    const bool twelveBit = rows.dataType() != 4;
    const auto to16 = [twelveBit](unsigned v) {
        return static_cast<std::uint16_t>(twelveBit ? (v << 4) | (v >> 8) : v);
    };

    // A ring of three unpacked raster rows around the output row: each row is unpacked once.
    const auto rowLength = static_cast<std::size_t>(rasterWidth);
    std::vector<std::uint16_t> ring(3 * rowLength);
    int ringRow[3] = {-1, -1, -1};
    const auto row = [&](int y) -> const std::uint16_t* {
        y = reflect(y, rasterHeight);
        const int slot = y % 3;
        std::uint16_t* data = ring.data() + static_cast<std::size_t>(slot) * rowLength;
        if (ringRow[slot] != y) {
            rows.read(y, 0, rasterWidth, data);
            ringRow[slot] = y;
        }
        return data;
    };

    FrameBuffer* planes[3] = {r, g, b};
    const int width = area.width;
    const int areaX = area.areaX;
    for (int j = 0; j < area.height; ++j) {
        const int y = area.areaY + j;
        const std::uint16_t* below = row(y + 1);
        const std::uint16_t* here = row(y);
        const std::uint16_t* above = row(y - 1);
        std::uint16_t* out[3] = {planes[0]->scanline<std::uint16_t>(j), planes[1]->scanline<std::uint16_t>(j),
                                 planes[2]->scanline<std::uint16_t>(j)};
        const std::size_t step[3] = {std::size_t(planes[0]->pixelStep()), std::size_t(planes[1]->pixelStep()),
                                     std::size_t(planes[2]->pixelStep())};
        // The non-green colour of this row, and the one of the rows above and below.
        const int rowColor = phase.rowColor[y & 1];
        const int otherColor = phase.rowColor[(y + 1) & 1];
        // x + greenShift is even at the green sites of this row.
        const int greenShift = y + phase.greenParity;
        std::uint16_t* outRow = out[rowColor];
        std::uint16_t* outGreen = out[Channel::Green];
        std::uint16_t* outOther = out[otherColor];
        const std::size_t rowStep = step[rowColor];
        const std::size_t greenStep = step[Channel::Green];
        const std::size_t otherStep = step[otherColor];
        for (int i = 0; i < width; ++i) {
            const int x = areaX + i;
            const bool interior = x > 0 && x + 1 < rasterWidth;
            const int left = interior ? x - 1 : reflect(x - 1, rasterWidth);
            const int right = interior ? x + 1 : reflect(x + 1, rasterWidth);
            if ((x + greenShift) % 2 == 0) {  // green: the row's colour left and right, the other above and below
                outGreen[i * greenStep] = to16(here[x]);
                outRow[i * rowStep] = to16((here[left] + here[right] + 1u) / 2u);
                outOther[i * otherStep] = to16((above[x] + below[x] + 1u) / 2u);
            } else {
                outRow[i * rowStep] = to16(here[x]);
                outGreen[i * greenStep] = to16((here[left] + here[right] + above[x] + below[x] + 2u) / 4u);
                outOther[i * otherStep] = to16((above[left] + above[right] + below[left] + below[right] + 2u) / 4u);
            }
        }
    }
}

} // namespace KelFB
