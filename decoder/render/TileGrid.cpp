/*
 * Cuts a frame into rectangles in one row-major pass, then reorders them by area.
 */
#include "render/TileGrid.h"

#include <algorithm>

namespace ArriRaw::render {

std::vector<Rect> makeTileGrid(int width, int height, int tileWidth, int tileHeight) {
    std::vector<Rect> tiles;
    // A step of zero would keep the loops below from ever advancing.
    tileWidth = std::max(1, tileWidth);
    tileHeight = std::max(1, tileHeight);
    for (int y = 0; y < height; y += tileHeight)
        for (int x = 0; x < width; x += tileWidth)
            tiles.push_back({x, y, std::min(tileWidth, width - x), std::min(tileHeight, height - y)});
    // Stable, so tiles of equal area keep their row-by-row order.
    std::stable_sort(tiles.begin(), tiles.end(), [](const Rect& a, const Rect& b) {
        return long(a.width) * a.height > long(b.width) * b.height;
    });
    return tiles;
}

} // namespace ArriRaw::render
