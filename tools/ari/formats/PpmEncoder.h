#pragma once
// Encodes binary PPM (P6) in memory: 16-bit (maxval 65535, big-endian samples) or 8-bit. The
// container is a text line and the samples, written here directly on the encoder's threads;
// OpenImageIO 2.4's PNM writer cannot write 16-bit samples.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "picture/FramePixels.h"

namespace ari {

// `review`: display codes that replace the frame's samples, or empty. Half frames are clamped to
// 0..1. `bits` is 8 or 16. `threads`: 0 for every hardware thread. Throws std::runtime_error
// when the image cannot be encoded.
std::vector<unsigned char> encodePpm(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits, int threads);

// The header line of a PPM of `pixels` at 8 or 16 bits. Throws std::runtime_error for an empty image.
std::string ppmHeader(const FramePixels& pixels, int bits);

// The length of the 16-bit file of `pixels`: ppmHeader's plus 6 bytes a pixel.
std::size_t ppm16FileSize(const FramePixels& pixels);

// The 16-bit file of the frame's own samples, written into `file` (ppm16FileSize bytes): the header, then each sample big-endian, in row bands on `threads` threads.
void writePpm16(const FramePixels& pixels, std::span<unsigned char> file, int threads);

} // namespace ari
