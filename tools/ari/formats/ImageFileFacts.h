#pragma once
// What every TIFF, DPX, PNG and JPEG that `ari convert` writes says about the frame, gathered once
// from the reader's attributes (readerhost's FrameMetadata), for the encoders that write their
// containers themselves: camera, lens, exposure, time, owner, comments, pixel aspect ratio and the
// colour space's name. The same values as readerhost's StandardMetadata gives OpenImageIO.
#include <optional>
#include <string>

#include "picture/PictureOptions.h"
#include "readerhost/FrameMetadata.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

struct FramePixels;

struct ImageFileFacts {
    std::string make = "ARRI";
    std::string software = "ari convert";
    std::optional<std::string> model, dateTime, lensModel, bodySerialNumber, copyright, description;
    std::optional<float> exposureTime, fNumber, focalLength;
    std::optional<int> iso;
    std::optional<readerhost::TimeCode> timeCode;
    std::optional<readerhost::FrameRate> frameRate;
    float pixelAspectRatio = 1.0f;
    std::optional<std::string> colorSpace;  // ImageColorTags' name
};

// `pixels`: the image as written (a resized review changes the pixel aspect ratio); `review`:
// the review transform made the samples.
ImageFileFacts imageFileFacts(const KelFB::FrameBuffer& fb, const FramePixels& pixels, bool review, ReviewLook look);

// The XMP packet (XmpPacket) of the facts TIFF and JPEG have no tag for: the colour space, time
// code and frame rate, and with `withIso` the ISO (TIFF's Exif block leaves it out).
std::string untaggedFactsXmp(const ImageFileFacts& facts, bool withIso);

} // namespace ari
