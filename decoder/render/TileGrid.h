#pragma once
// The tiles a frame is rendered in, computed once per frame.
#include <vector>

#include "render/RenderJob.h"

namespace ArriRaw::render {

// Tiles of at most tileWidth x tileHeight covering width x height, in the order they are handed
// to the threads: the whole tiles row by row, then the frame's cut tiles along its right and
// bottom edges, largest first. Each thread takes the next tile when it is done with its last, so
// the small ones at the end fill the gaps instead of one thread finishing a whole tile alone.
std::vector<Rect> makeTileGrid(int width, int height, int tileWidth, int tileHeight);

} // namespace ArriRaw::render
