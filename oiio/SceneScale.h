#pragma once
// Turns 16-bit clip-scaled integers (0..65535 for 0..1) into half floats of scene exposure, in
// place, in the caller's interleaved buffer.
#include <cstddef>

namespace arioiio {

// Every sample of `channels` per pixel in width x height pixels at `data`, pixels xstride and rows
// ystride bytes apart (both positive, even), becomes half(value / 65535 * scale). Rows are shared
// out over OpenImageIO's thread pool.
void scaleToSceneInPlace(void* data, int width, int height, int channels, std::ptrdiff_t xstride,
                         std::ptrdiff_t ystride, float scale);

// One sample: what scaleToSceneInPlace and the per-scanline copy both store.
unsigned short sceneHalfBits(unsigned short value, float unit);

} // namespace arioiio
