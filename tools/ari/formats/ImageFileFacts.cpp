/*
 * Collects the frame's attributes into one struct, whose mostly optional fields stay unset when a
 * value is absent, and turns a few of them into XMP properties. The pixel aspect ratio and the
 * colour space name also depend on the image as written, the other values on the frame buffer
 * alone.
 */
#include "formats/ImageFileFacts.h"

#include <cstdio>
#include <vector>

#include "formats/ImageColorTags.h"
#include "formats/XmpPacket.h"
#include "KelFB/FrameBuffer.h"
#include "picture/FramePixels.h"

namespace ari {

ImageFileFacts imageFileFacts(const KelFB::FrameBuffer& fb, const FramePixels& pixels, bool review, ReviewLook look)
{
    using namespace readerhost;
    ImageFileFacts facts;
    facts.model = cameraModel(fb);
    facts.dateTime = captureDate(fb);
    facts.exposureTime = exposureSeconds(fb);
    facts.fNumber = apertureFNumber(fb);
    facts.iso = exposureIndex(fb);
    facts.focalLength = focalLengthMM(fb);
    facts.lensModel = fieldText(fb, "ARRI-Lens/LensModel");
    facts.bodySerialNumber = bodySerialNumber(fb);
    facts.timeCode = masterTimeCode(fb);
    facts.frameRate = projectFrameRate(fb);
    facts.copyright = fieldText(fb, "ARRI-Clip/Company");
    facts.description = takeComments(fb);
    // A resized review keeps the frame's shape on screen: the pixel aspect ratio follows the
    // change of each side.
    const float framePixelAspect = fb.pixelAspectRatio() > 0 ? fb.pixelAspectRatio() : 1.0f;
    // A 4000 x 2000 frame written as 2000 x 2000 gives 2, so each pixel shows twice as wide; an
    // unchanged size gives 1. The cast comes first because dividing the integers would drop the
    // fraction.
    const double resizedAspect = static_cast<double>(fb.width()) / pixels.width * pixels.height / fb.height();
    facts.pixelAspectRatio = static_cast<float>(framePixelAspect * resizedAspect);
    facts.colorSpace = imageColorSpaceName(fb, review, look);
    return facts;
}

std::string untaggedFactsXmp(const ImageFileFacts& facts, bool withIso)
{
    std::vector<XmpProperty> properties;
    if (facts.colorSpace) properties.push_back({"oiio:ColorSpace", *facts.colorSpace});
    if (facts.timeCode) properties.push_back({"smpte:TimeCode", facts.timeCode->text()});
    if (facts.frameRate) {
        char rate[32];
        // Six significant digits without trailing zeros: 24 gives "24", 24000/1001 gives "23.976".
        std::snprintf(rate, sizeof rate, "%.6g", facts.frameRate->value());
        properties.push_back({"xmpDM:videoFrameRate", rate});
    }
    // Exif holds this value in 16 bits, so 65536 and above is left out, not capped.
    if (withIso && facts.iso && *facts.iso < 65536) properties.push_back({"exifEX:PhotographicSensitivity", std::to_string(*facts.iso)});
    return xmpPacket(properties);
}

} // namespace ari
