/*
 * Finds the box in one pass, searching each row inwards from both ends.
 */
#include "render/ClipBox.h"

#include <algorithm>
#include <cstring>

namespace ArriRaw::render {

ClipBox clippedBox(const std::uint8_t* mask, std::ptrdiff_t maskStride, int width, int height) noexcept {
    // Starts inside out, so the first set sample replaces every bound and an unset mask stays
    // empty.
    ClipBox b{width, height, 0, 0};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = mask + y * maskStride;
        const void* first = std::memchr(row, 1, std::size_t(width));
        if (!first) continue;
        const int x0 = int(static_cast<const std::uint8_t*>(first) - row);
        // Needs no lower bound: the sample memchr found stops the loop.
        int x1 = width;
        while (!row[x1 - 1]) --x1;
        b.x0 = std::min(b.x0, x0);
        b.x1 = std::max(b.x1, x1);
        b.y0 = std::min(b.y0, y);
        b.y1 = y + 1;
    }
    return b;
}

} // namespace ArriRaw::render
