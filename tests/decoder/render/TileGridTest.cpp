// The frame's tile grid: every pixel in exactly one tile, whatever the frame and tile size; whole
// tiles handed out first, then the cut ones largest first.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "render/TileGrid.h"

namespace {

using ArriRaw::render::makeTileGrid;
using ArriRaw::render::Rect;

long area(const Rect& r) { return long(r.width) * r.height; }

TEST(TileGrid, CoversEveryPixelOnceOnAnyFrameAndTileSize) {
    struct Case {
        int width, height, tileWidth, tileHeight;
    };
    const Case cases[] = {
        {2880, 1620, 512, 128},  // cut tiles along the right and bottom edges
        {2880, 1620, 512, 64},   // the faster tiers' rows on several threads
        {4448, 3096, 512, 128},  // a bottom row of 24
        {97, 61, 16, 16},        // cut tiles 1 pixel wide, 13 high
        {1, 1, 512, 128},        // one pixel
        {3, 40, 2, 1},           // tiles smaller than the frame in both directions
        {50, 50, 0, -3},         // sizes below 1 read as 1
        {640, 480, 640, 480},    // one tile, the frame
    };
    for (const Case& c : cases) {
        const std::vector<Rect> tiles = makeTileGrid(c.width, c.height, c.tileWidth, c.tileHeight);
        std::vector<int> covered(std::size_t(c.width) * c.height, 0);
        for (const Rect& t : tiles) {
            ASSERT_TRUE(t.width > 0 && t.height > 0 && t.x >= 0 && t.y >= 0 && t.x + t.width <= c.width &&
                        t.y + t.height <= c.height)
                << c.width << "x" << c.height << ": tile " << t.x << "," << t.y << " " << t.width << "x" << t.height;
            EXPECT_LE(t.width, std::max(1, c.tileWidth));
            EXPECT_LE(t.height, std::max(1, c.tileHeight));
            for (int y = t.y; y < t.y + t.height; ++y)
                for (int x = t.x; x < t.x + t.width; ++x) ++covered[std::size_t(y) * c.width + x];
        }
        EXPECT_TRUE(std::all_of(covered.begin(), covered.end(), [](int n) { return n == 1; }))
            << c.width << "x" << c.height << ", tiles " << c.tileWidth << "x" << c.tileHeight;
    }
}

TEST(TileGrid, WholeTilesComeFirstThenTheCutOnesLargestFirst) {
    // 2880x1620 in 512x128 tiles: 60 whole, then 5 of 512x84 and 12 of 320x128 cut along the
    // edges, the corner's 320x84 last.
    const std::vector<Rect> tiles = makeTileGrid(2880, 1620, 512, 128);
    ASSERT_EQ(tiles.size(), 78u);
    for (std::size_t i = 0; i < 60; ++i) EXPECT_EQ(area(tiles[i]), 512 * 128) << i;
    for (std::size_t i = 1; i < tiles.size(); ++i) EXPECT_GE(area(tiles[i - 1]), area(tiles[i])) << i;
    EXPECT_EQ(area(tiles[60]), 512 * 84);
    EXPECT_EQ(area(tiles[65]), 320 * 128);
    EXPECT_EQ(area(tiles[77]), 320 * 84);
}

} // namespace
