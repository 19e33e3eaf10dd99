#pragma once
// Encodes a frame as TIFF, DPX, PNG or JPEG in memory, with each format's own metadata: the
// colour space (ImageColorTags), orientation (TIFF, DPX, JPEG), pixel aspect ratio, time code and
// frame rate (TIFF and JPEG in XMP, DPX), capture date, camera, lens and exposure values. Every
// format is encoded by ari itself (ImageEncoder.cpp).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/FramePixels.h"
#include "picture/FileOptions.h"
#include "picture/PictureOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// `review`: the review transform's output (display codes 0..65535) replaces the frame's samples;
// empty for the frame as decoded. `orientation`: the TIFF/Exif orientation code to record, 1
// when the pixels are already upright. The file names itself (in the formats that record a name)
// `finalName`. The picture's look and threads apply. Throws std::runtime_error.
std::vector<unsigned char> encodeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                           const std::vector<std::uint16_t>& review, int orientation,
                                           const std::string& finalName, const FileOptions& file,
                                           const PictureOptions& picture);

} // namespace ari
