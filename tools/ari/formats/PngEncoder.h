#pragma once
// Encodes RGB as PNG in memory: libpng writes the signature and the chunks before the image (IHDR,
// gAMA for linear data, oFFs, pHYs with the pixel aspect ratio, tIME, tEXt with the camera, lens,
// owner, comments and colour space); the image data is one zlib stream made of bands of filtered
// rows deflated on the encoder's threads and joined at byte-aligned block ends (as pigz does),
// written as IDAT chunks.
// Encoded in ari_imagefiles.so (modules/imagefiles/), which ImageFileModule.cpp loads and forwards
// to; a module that does not load throws std::runtime_error with its path.
#include <cstdint>
#include <vector>

#include "formats/ImageFileFacts.h"
#include "formats/SampleRows.h"
#include "picture/FramePixels.h"

namespace ari {

// zlib's level for PNG: the time and size trade-off measured on camera frames (README).
constexpr int pngZipLevel = 3;

// `review`: display codes that replace the frame's samples, or empty. `kind`: Uint8 or Uint16.
// `threads`: 0 for every hardware thread. Throws std::runtime_error with libpng's message.
std::vector<unsigned char> encodePng(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind,
                                     const ImageFileFacts& facts, int threads);

} // namespace ari
