#pragma once
// Encodes RGB as TIFF in memory through libtiff: 8- or 16-bit or 32-bit float samples in strips of
// 32 rows, zip (deflate with the horizontal or floating-point predictor), LZW or no compression.
// Zip strips are predicted and deflated on the encoder's threads and handed to libtiff as they
// are; libtiff lays out the file, its tags and the Exif directory.
// Encoded in ari_imagefiles.so (modules/imagefiles/), which ImageFileModule.cpp loads and forwards
// to; a module that does not load throws std::runtime_error with its path.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ImageFileFacts.h"
#include "formats/SampleRows.h"
#include "picture/FramePixels.h"

namespace ari {

struct TiffFacts {
    ImageFileFacts common;
    std::string xmp;      // the XMP packet (XmpPacket), empty for none
    int orientation = 1;  // TIFF's code
    SampleKind kind = SampleKind::Uint16;
    std::string compression = "zip";  // zip, none or lzw
};

// `review`: display codes that replace the frame's samples, or empty. `threads`: 0 for every
// hardware thread. Throws std::runtime_error with libtiff's message.
std::vector<unsigned char> encodeTiff(const FramePixels& pixels, const std::vector<std::uint16_t>& review, const TiffFacts& facts,
                                      int threads);

} // namespace ari
