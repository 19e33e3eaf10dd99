#include "render/TileGrid.h"

#include <algorithm>

namespace ArriRaw::render {
namespace {

long area(const Rect& r) noexcept { return long(r.width) * r.height; }

void sortLargestFirst(std::vector<Rect>::iterator first, std::vector<Rect>::iterator last) {
    std::stable_sort(first, last, [](const Rect& a, const Rect& b) { return area(a) > area(b); });
}

// r cut into `across` x `down` near-equal parts (fewer where r is too small to cut).
void appendParts(std::vector<Rect>& to, const Rect& r, int across, int down) {
    across = std::min(across, r.width);
    down = std::min(down, r.height);
    for (int j = 0; j < down; ++j)
        for (int i = 0; i < across; ++i) {
            const int x0 = r.x + r.width * i / across, x1 = r.x + r.width * (i + 1) / across;
            const int y0 = r.y + r.height * j / down, y1 = r.y + r.height * (j + 1) / down;
            to.push_back({x0, y0, x1 - x0, y1 - y0});
        }
}

} // namespace

std::vector<Rect> makeTileGrid(int width, int height, int tileWidth, int tileHeight, int threads) {
    std::vector<Rect> tiles;
    tileWidth = std::max(1, tileWidth);
    tileHeight = std::max(1, tileHeight);
    for (int y = 0; y < height; y += tileHeight)
        for (int x = 0; x < width; x += tileWidth)
            tiles.push_back({x, y, std::min(tileWidth, width - x), std::min(tileHeight, height - y)});
    sortLargestFirst(tiles.begin(), tiles.end());
    // A last round of fewer than half as many tiles as threads leaves most threads waiting for
    // the few that render it: those tiles go in quarters, so that every thread has a share.
    const std::size_t n = tiles.size(), left = threads > 1 ? n % std::size_t(threads) : 0;
    if (n > std::size_t(threads) && left > 0 && 2 * left < std::size_t(threads)) {
        std::vector<Rect> last(tiles.end() - std::ptrdiff_t(left), tiles.end());
        tiles.resize(n - left);
        for (const Rect& r : last) appendParts(tiles, r, 2, 2);
        sortLargestFirst(tiles.begin() + std::ptrdiff_t(n - left), tiles.end());
    }
    return tiles;
}

} // namespace ArriRaw::render
