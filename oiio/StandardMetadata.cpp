/*
 * Translates camera header attributes into the metadata names OpenImageIO uses.
 * addStandardMetadata drives it: it looks up one attribute at a time by type, tests that the value
 * is usable, converts it where the units or layout differ, and sets it on the image spec. The
 * steps share no state, so an attribute that is absent or rejected leaves out its own name and
 * does not stop the others.
 */
#include "StandardMetadata.h"

#include <cctype>
#include <cmath>
#include <numeric>

#include "KelFB/FrameBuffer.h"

namespace arioiio {
namespace {

// The pointer leads into the attribute itself, so it must not outlive the frame buffer. NaN and
// infinity come back as null, the same as an absent attribute.
const float* floatAttribute(const KelFB::FrameBuffer& attributes, const char* name)
{
    const auto* attribute = attributes.attribute<float>(name);
    return attribute && std::isfinite(attribute->value()) ? &attribute->value() : nullptr;
}

const int* intAttribute(const KelFB::FrameBuffer& attributes, const char* name)
{
    const auto* attribute = attributes.attribute<int>(name);
    return attribute ? &attribute->value() : nullptr;
}

bool digitsAt(const std::string& text, std::size_t position, std::size_t count)
{
    if (position + count > text.size()) return false;
    // isdigit is undefined for negative char values, hence the cast to unsigned char.
    for (std::size_t i = position; i < position + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// "YYYY-MM-DD HH:MM:SS.ff" (the reader's creation time) as Exif's "YYYY:MM:DD HH:MM:SS".
std::string exifDateTime(const std::string& text)
{
    // The order matters: each digitsAt proves the text long enough for the separator index after
    // it. When the text ends right there, text[size()] reads as NUL and the comparison fails.
    const bool shaped = digitsAt(text, 0, 4) && text[4] == '-' && digitsAt(text, 5, 2) && text[7] == '-' &&
                        digitsAt(text, 8, 2) && text[10] == ' ' && digitsAt(text, 11, 2) && text[13] == ':' &&
                        digitsAt(text, 14, 2) && text[16] == ':' && digitsAt(text, 17, 2);
    if (!shaped) return {};
    // Nineteen characters end at the seconds, so "2024-05-01 12:30:45.50" gives "2024:05:01
    // 12:30:45".
    std::string exif = text.substr(0, 19);
    exif[4] = exif[7] = ':';
    return exif;
}

} // namespace

std::string attributeText(const KelFB::FrameBuffer& attributes, const std::string& name)
{
    const auto* attribute = attributes.attribute<std::string>(name);
    if (!attribute) return {};
    const std::string& bytes = attribute->value();
    // Without a NUL, find gives npos and substr keeps the whole text.
    return bytes.substr(0, bytes.find('\0'));
}

std::optional<unsigned> smpteTimeWord(const std::string& text)
{
    if (text.size() != 11) return std::nullopt;
    unsigned word = 0;
    for (std::size_t field = 0; field < 4; ++field) {
        // Fields start at 0, 3, 6 and 9; the last has no separator behind it.
        const std::size_t at = field * 3;
        if (!digitsAt(text, at, 2) || (field < 3 && text[at + 2] != ':')) return std::nullopt;
        const unsigned bcd = unsigned(text[at] - '0') << 4 | unsigned(text[at + 1] - '0');
        // The shifts are 24, 16, 8 and 0, so "10:20:30:12" becomes 0x10203012.
        word |= bcd << (24 - 8 * field);
    }
    return word;
}

std::pair<int, int> frameRateRational(float framesPerSecond)
{
    const double fps = framesPerSecond;
    const double ntsc = std::round(fps * 1.001);
    // 23.976 * 1.001 rounds to 24, and 24000/1001 lies within 0.001 of it, giving 24000/1001. The
    // second test keeps whole rates whole: 1 fps is also within 0.001 of 1000/1001, but must stay
    // 1/1.
    if (std::abs(fps - ntsc * 1000.0 / 1001.0) < 1e-3 && std::abs(fps - ntsc) > 1e-3)
        return {static_cast<int>(ntsc) * 1000, 1001};
    const int thousandths = static_cast<int>(std::lround(fps * 1000.0));
    // The gcd cannot be 0, because 1000 is not.
    const int divisor = std::gcd(thousandths, 1000);
    return {thousandths / divisor, 1000 / divisor};
}

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& attributes)
{
    imageSpec.attribute("Make", "ARRI");
    std::string model = attributeText(attributes, "ARRI-Camera/CameraModel");
    if (model.empty()) model = attributeText(attributes, "ARRI-Camera/CameraType");
    if (!model.empty()) imageSpec.attribute("Model", model);

    // Absent and misshapen dates both arrive here as an empty string, so one test covers both.
    if (const std::string dateTime = exifDateTime(attributeText(attributes, "ARRI-Camera/SysImageCreationTime"));
        !dateTime.empty())
        imageSpec.attribute("DateTime", dateTime);
    if (const float* seconds = floatAttribute(attributes, "ARRI-Camera/ExposureTime"); seconds && *seconds > 0)
        imageSpec.attribute("ExposureTime", *seconds);
    // The lens reports its stop in thousandths.
    if (const float* aperture = floatAttribute(attributes, "ARRI-Lens/Aperture"); aperture && *aperture > 0)
        imageSpec.attribute("FNumber", *aperture / 1000.0f);
    if (const int* ei = intAttribute(attributes, "ARRI-Content/ExposureIndex"); ei && *ei > 0)
        imageSpec.attribute("Exif:ISOSpeedRatings", *ei);
    if (const int* focal = intAttribute(attributes, "ARRI-Lens/FocalLengthMM"); focal && *focal > 0)
        imageSpec.attribute("Exif:FocalLength", static_cast<float>(*focal));
    if (const std::string lens = attributeText(attributes, "ARRI-Lens/LensModel"); !lens.empty())
        imageSpec.attribute("Exif:LensModel", lens);
    if (const int* serial = intAttribute(attributes, "ARRI-Camera/CameraSerialNumber"))
        imageSpec.attribute("Exif:BodySerialNumber", std::to_string(*serial));

    if (const auto time = smpteTimeWord(attributeText(attributes, "ARRI-Camera/Master"))) {
        // OpenImageIO's time code type is two 32-bit words; the second holds the user bits, left
        // at 0.
        const unsigned timeCode[2] = {*time, 0};
        imageSpec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timeCode);
    }
    // The upper bound keeps the products with 1000 in frameRateRational within int.
    if (const float* fps = floatAttribute(attributes, "ARRI-Camera/ProjectFps"); fps && *fps > 0 && *fps < 10000) {
        const auto [numerator, denominator] = frameRateRational(*fps);
        const int rational[2] = {numerator, denominator};
        imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
    }
}

} // namespace arioiio
