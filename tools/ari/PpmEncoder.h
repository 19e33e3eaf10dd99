#pragma once
// Encodes binary PPM (P6) in memory through libnetpbm, the format's reference library: 16-bit
// (maxval 65535, big-endian samples) or 8-bit. OpenImageIO 2.4's PNM writer cannot write 16-bit
// samples, and loading it would cost more than the whole write.
#include <cstdint>
#include <vector>

#include "FramePixels.h"

namespace ari {

// `review`: display codes that replace the frame's samples, or empty. Half frames are clamped to
// 0..1. `bits` is 8 or 16. Throws std::runtime_error when the image cannot be encoded.
std::vector<unsigned char> encodePpm(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits);

} // namespace ari
