// The photographs and our decoder, as the quality and highlight checks take them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "BenchImage.h"

namespace bench {

// The photograph at `path` (anything OpenImageIO reads) as linear signal: sRGB decoded, times
// `scale`, grey images on all three channels, cut to even dimensions (whole Bayer quads).
bool loadPhoto(const std::string& path, float scale, Rgb& out);

// `file` decoded by our decoder in debayer mode `tier` to linear camera values
// (SceneLinear_CameraNative) on every hardware thread: as 16-bit codes, which stop at 1, or with
// `halfFloat` as half floats, which keep what lies above 1.
bool decodeOurs(const std::vector<std::uint8_t>& file, int tier, bool halfFloat, Rgb& out);

} // namespace bench
