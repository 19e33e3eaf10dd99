#pragma once
// Writes binary PPM (P6) through libnetpbm, the format's reference library: 16-bit (maxval
// 65535, big-endian samples) or 8-bit. OpenImageIO 2.4's PNM writer cannot write 16-bit
// samples, and loading it would cost more than the whole write.
#include <cstdint>
#include <string>
#include <vector>

#include "FramePixels.h"

namespace ari {

// `review`: display codes that replace the frame's samples, or empty. Half frames are clamped to
// 0..1. `bits` is 8 or 16. Throws std::runtime_error naming the file when it cannot be written.
void writePpmFile(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits, const std::string& path);

} // namespace ari
