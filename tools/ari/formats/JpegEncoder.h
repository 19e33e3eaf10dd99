#pragma once
// Encodes 8-bit RGB as baseline JPEG in memory through libjpeg, with an error handler that hands
// control back: libjpeg's own ends the process on any error (an image wider than 65,500 pixels,
// an allocation that fails), which no conversion of a farm may do.
// Encoded in ari_imagefiles.so (modules/imagefiles/), which ImageFileModule.cpp loads and forwards
// to; a module that does not load throws std::runtime_error with its path.
#include <cstdint>
#include <string>
#include <vector>

namespace ari {

struct JpegMarkers {
    std::vector<char> exif;   // the APP1 payload, "Exif\0\0" and a TIFF structure; empty for none
    std::string xmp;          // a second APP1 payload, "http://ns.adobe.com/xap/1.0/\0" and the XMP packet; empty for none
    std::string comment;      // a COM segment; empty for none
    float pixelAspectRatio = 1.0f;
};

// `rgb`: width x height x 3 samples, rows top to bottom. Throws std::runtime_error with
// libjpeg's message.
std::vector<unsigned char> encodeJpeg(const std::uint8_t* rgb, int width, int height, int quality, const JpegMarkers& markers);

} // namespace ari
