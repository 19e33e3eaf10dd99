#pragma once
// The tiles a frame is rendered in, computed once per frame.
#include <vector>

#include "render/RenderJob.h"

namespace ArriRaw::render {

// Tiles of at most tileWidth x tileHeight covering width x height, row by row.
std::vector<Rect> makeTileGrid(int width, int height, int tileWidth, int tileHeight);

} // namespace ArriRaw::render
