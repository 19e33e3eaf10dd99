/*
 * Copies a frame's camera, lens, exposure and timing values into an image spec, setting a name
 * only when FrameMetadata gives a value; the make alone is fixed.
 */
#include "readerhost/StandardMetadata.h"

#include "readerhost/FrameMetadata.h"

namespace readerhost {

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb)
{
    imageSpec.attribute("Make", "ARRI");
    if (const auto model = cameraModel(fb)) imageSpec.attribute("Model", *model);
    if (const auto date = captureDate(fb)) imageSpec.attribute("DateTime", *date);
    if (const auto seconds = exposureSeconds(fb)) imageSpec.attribute("ExposureTime", *seconds);
    if (const auto f = apertureFNumber(fb)) imageSpec.attribute("FNumber", *f);
    if (const auto iso = exposureIndex(fb)) imageSpec.attribute("Exif:ISOSpeedRatings", *iso);
    if (const auto focal = focalLengthMM(fb)) imageSpec.attribute("Exif:FocalLength", *focal);
    if (const auto lens = fieldText(fb, "ARRI-Lens/LensModel")) imageSpec.attribute("Exif:LensModel", *lens);
    if (const auto serial = bodySerialNumber(fb)) imageSpec.attribute("Exif:BodySerialNumber", *serial);
    if (const auto tc = masterTimeCode(fb)) {
        // The type is two 32-bit words: the time, then the user bits, left at 0. The attribute
        // call reads through an untyped pointer, so the array must match the type's size.
        const unsigned timeCode[2] = {smpteTimeWord(*tc), 0};
        imageSpec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timeCode);
    }
    if (const auto fps = projectFrameRate(fb)) {
        // Kept as numerator and denominator, so 24000/1001 stays exact.
        const int rational[2] = {fps->numerator, fps->denominator};
        imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
    }
}

} // namespace readerhost
