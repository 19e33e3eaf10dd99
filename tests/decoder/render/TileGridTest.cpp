// The frame's tile grid: every pixel in exactly one tile, whatever the frame, tile and thread
// count; tiles handed out largest first; a short last round cut in four.
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "render/TileGrid.h"

namespace {

using ArriRaw::render::makeTileGrid;
using ArriRaw::render::Rect;

long area(const Rect& r) { return long(r.width) * r.height; }

TEST(TileGrid, CoversEveryPixelOnceOnAnyFrameTileAndThreadCount) {
    struct Case {
        int width, height, tileWidth, tileHeight, threads;
    };
    const Case cases[] = {
        {2880, 1620, 512, 128, 15},  // 78 tiles: a last round of 3
        {2880, 1620, 512, 64, 15},   // 156: a last round of 6
        {4448, 3096, 512, 128, 15},  // 225: whole rounds
        {97, 61, 16, 16, 4},         // 28: whole rounds of cut tiles
        {97, 61, 16, 16, 9},         // 28: a last round of 1
        {33, 17, 16, 16, 5},         // 6 tiles, a last round of 1 with tiles 1 pixel wide
        {1, 1, 512, 128, 15},        // one tile: fewer tiles than threads
        {3, 40, 2, 1, 7},            // 80 tiles of at most 2x1: too small to cut in four
        {50, 50, 0, -3, 2},          // sizes below 1 read as 1
        {640, 480, 512, 128, 1},     // one thread: no rounds to fill
    };
    for (const Case& c : cases) {
        const std::vector<Rect> tiles = makeTileGrid(c.width, c.height, c.tileWidth, c.tileHeight, c.threads);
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
            << c.width << "x" << c.height << ", tiles " << c.tileWidth << "x" << c.tileHeight << ", " << c.threads
            << " threads";
    }
}

TEST(TileGrid, AShortLastRoundIsCutInFour) {
    // 2880x1620 in 512x128 tiles: 60 whole, 18 cut along the edges, 3 more than five rounds of 15.
    const std::vector<Rect> tiles = makeTileGrid(2880, 1620, 512, 128, 15);
    ASSERT_EQ(tiles.size(), 75u + 3 * 4);
    for (std::size_t i = 1; i < 75; ++i) EXPECT_GE(area(tiles[i - 1]), area(tiles[i])) << i;
    EXPECT_EQ(area(tiles[0]), 512 * 128);
    // The three smallest edge tiles (two of 320x128 and the corner's 320x84) are the ones cut.
    long cut = 0;
    for (std::size_t i = 75; i < tiles.size(); ++i) {
        EXPECT_LE(area(tiles[i]), 160 * 64) << i;
        if (i > 75) {
            EXPECT_GE(area(tiles[i - 1]), area(tiles[i])) << i;
        }
        cut += area(tiles[i]);
    }
    EXPECT_EQ(cut, 2 * 320 * 128 + 320 * 84);
    // Whole rounds, or a last round of at least half the threads, are left as they are.
    EXPECT_EQ(makeTileGrid(4448, 3096, 512, 128, 15).size(), 225u);
    EXPECT_EQ(makeTileGrid(2880, 1620, 512, 128, 10).size(), 78u);
    EXPECT_EQ(makeTileGrid(2880, 1620, 512, 128, 1).size(), 78u);
}

} // namespace
