#pragma once
// JPEG's Exif block (the APP1 payload): "Exif\0\0" and a little-endian TIFF structure of two
// directories, the image's (description, make, model, orientation, software, date, copyright)
// and the Exif one (exposure time, f-number, ISO, focal length, colour space uncalibrated, body
// serial number, lens model), tags in ascending order as TIFF requires.
#include <vector>

#include "formats/ImageFileFacts.h"

namespace ari {

// `orientation`: TIFF's code. Throws std::runtime_error when a text makes the block longer
// than a JPEG segment holds.
std::vector<char> exifBlock(const ImageFileFacts& facts, int orientation);

} // namespace ari
