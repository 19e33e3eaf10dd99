#include "StandardMetadata.h"

#include <cmath>

#include "FrameMetadata.h"

namespace readerhost {

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb)
{
    imageSpec.attribute("Make", "ARRI");
    if (const auto model = cameraModel(fb)) imageSpec.attribute("Model", *model);
    if (const auto date = captureDate(fb)) imageSpec.attribute("DateTime", *date);
    if (const auto seconds = numberAttribute(fb, "ARRI-Camera/ExposureTime"); seconds && *seconds > 0 && std::isfinite(*seconds))
        imageSpec.attribute("ExposureTime", static_cast<float>(*seconds));
    if (const auto f = apertureFNumber(fb)) imageSpec.attribute("FNumber", *f);
    if (const auto iso = numberAttribute(fb, "ARRI-Content/ExposureIndex"); iso && *iso > 0 && *iso < 2147483647.0)
        imageSpec.attribute("Exif:ISOSpeedRatings", static_cast<int>(*iso));
    if (const auto focal = focalLengthMM(fb)) imageSpec.attribute("Exif:FocalLength", *focal);
    if (const auto lens = fieldText(fb, "ARRI-Lens/LensModel")) imageSpec.attribute("Exif:LensModel", *lens);
    if (const auto serial = numberAttribute(fb, "ARRI-Camera/CameraSerialNumber"))
        imageSpec.attribute("Exif:BodySerialNumber", std::to_string(static_cast<long long>(*serial)));
    if (const auto tc = masterTimeCode(fb)) {
        const unsigned timeCode[2] = {smpteTimeWord(*tc), 0};
        imageSpec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timeCode);
    }
    if (const auto fps = projectFrameRate(fb)) {
        const int rational[2] = {fps->numerator, fps->denominator};
        imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
    }
}

} // namespace readerhost
