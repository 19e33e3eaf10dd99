/*
 * Turns the attributes attached to a decoded frame into typed values, giving nullopt for what is
 * absent or out of range, so a caller can test a result and skip the field. Texts pass through
 * fieldText and numbers through numberAttribute. The parsing of time codes, rates and dates sits
 * in functions that take a plain string or number, so it works without a frame. Nothing is kept
 * between calls, and the order of calls is free.
 */
#include "readerhost/FrameMetadata.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "KelFB/FrameBuffer.h"

namespace readerhost {

// Header texts are NUL-terminated in fixed-size fields: what follows the first NUL is padding or
// leftovers of the camera's buffer, never text.
std::string fieldText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

std::optional<std::string> fieldText(const KelFB::FrameBuffer& fb, const std::string& name)
{
    const auto* text = fb.attribute<std::string>(name);
    if (!text) return std::nullopt;
    std::string value = fieldText(text->value());
    // A field whose first byte is NUL counts as not set; cameraModel and takeComments rely on this
    // to fall back to other attributes.
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<double> numberAttribute(const KelFB::FrameBuffer& fb, const std::string& name)
{
    // The lookup is by type, so an attribute that is neither float nor int gives nullopt. Both
    // convert to double exactly, which keeps the float's own rounding: 23.976 arrives about a
    // millionth off.
    if (const auto* real = fb.attribute<float>(name)) return real->value();
    if (const auto* integer = fb.attribute<int>(name)) return integer->value();
    return std::nullopt;
}

std::string TimeCode::text() const
{
    char buffer[32];
    // The fields are not checked here; the buffer size limits the text to 31 characters if a
    // caller fills in huge values.
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d", hours, minutes, seconds, frames);
    return buffer;
}

std::optional<TimeCode> parseTimeCode(const std::string& text)
{
    TimeCode tc;
    char separator = 0;
    // %2d takes at most two characters but accepts a sign, hence the tests below 0. All five
    // conversions must succeed before the fields are tested. Text after the frames is ignored, and
    // the result does not record which separator was used.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c%2d", &tc.hours, &tc.minutes, &tc.seconds, &separator, &tc.frames) != 5 ||
        (separator != ':' && separator != ';') || tc.hours < 0 || tc.hours > 23 || tc.minutes < 0 || tc.minutes > 59 ||
        tc.seconds < 0 || tc.seconds > 59 || tc.frames < 0 || tc.frames > 59)
        return std::nullopt;
    return tc;
}

std::optional<TimeCode> masterTimeCode(const KelFB::FrameBuffer& fb)
{
    const auto text = fieldText(fb, "ARRI-Camera/Master");
    if (!text) return std::nullopt;
    return parseTimeCode(*text);
}

unsigned smpteTimeWord(const TimeCode& tc)
{
    // One decimal digit per four bits: 23 becomes 0x23, and 10:20:30:12 becomes 0x10203012. Each
    // field must lie in 0..99 to stay within its byte, which parseTimeCode ensures.
    const auto bcd = [](int v) { return static_cast<unsigned>((v / 10) << 4 | (v % 10)); };
    return bcd(tc.hours) << 24 | bcd(tc.minutes) << 16 | bcd(tc.seconds) << 8 | bcd(tc.frames);
}

std::optional<FrameRate> frameRateOf(double fps)
{
    // The upper bound also keeps fps * 1000 within int for the rounding below.
    if (!std::isfinite(fps) || fps <= 0 || fps > 10000) return std::nullopt;
    // The header holds whole thousandths, so an NTSC rate arrives as its nearest thousandth: within
    // half a thousandth of n*1000/1001, and no other thousandth is.
    for (const int whole : {24, 30, 48, 60, 120})
        if (std::abs(fps - whole * 1000.0 / 1001.0) < 0.0005) return FrameRate{whole * 1000, 1001};
    // 25.5 gives 25500, whose divisor with 1000 is 500, so 51/2. 23.98 is too far from 24000/1001
    // for the loop above and becomes 23980/1000, that is 1199/50.
    const int thousandths = static_cast<int>(std::lround(fps * 1000.0));
    // A positive rate below half a thousandth rounds to 0, which is no rate.
    if (thousandths == 0) return std::nullopt;
    const int divisor = std::gcd(thousandths, 1000);
    return FrameRate{thousandths / divisor, 1000 / divisor};
}

std::optional<FrameRate> projectFrameRate(const KelFB::FrameBuffer& fb)
{
    const auto fps = numberAttribute(fb, "ARRI-Camera/ProjectFps");
    if (!fps) return std::nullopt;
    return frameRateOf(*fps);
}

std::optional<std::string> exifDateTime(const std::string& text)
{
    // The bounds test comes before the index, so a short text fails without a read past its end.
    // The cast is needed because isdigit is undefined for negative char values.
    const auto digits = [&text](std::size_t at, std::size_t count) {
        for (std::size_t i = at; i < at + count; ++i)
            if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        return true;
    };
    const auto is = [&text](std::size_t at, char c) { return at < text.size() && text[at] == c; };
    if (!(digits(0, 4) && is(4, '-') && digits(5, 2) && is(7, '-') && digits(8, 2) && is(10, ' ') && digits(11, 2) &&
          is(13, ':') && digits(14, 2) && is(16, ':') && digits(17, 2)))
        return std::nullopt;
    // The 19 characters end with the seconds, so "2021-03-04 05:06:07.89" becomes "2021:03:04
    // 05:06:07". The check above covers the shape, not whether the date exists.
    std::string exif = text.substr(0, 19);
    exif[4] = exif[7] = ':';
    return exif;
}

std::optional<std::string> captureDate(const KelFB::FrameBuffer& fb)
{
    const auto text = fieldText(fb, "ARRI-Camera/SysImageCreationTime");
    if (!text) return std::nullopt;
    return exifDateTime(*text);
}

std::optional<float> utcOffsetSeconds(const KelFB::FrameBuffer& fb)
{
    const auto text = fieldText(fb, "ARRI-Camera/SysImageTimeZone");
    int utcHours = 0, utcMinutes = 0, dstHours = 0, dstMinutes = 0;
    if (!text || std::sscanf(text->c_str(), "%d:%d UTC %d:%d DST", &utcHours, &utcMinutes, &dstHours, &dstMinutes) != 4)
        return std::nullopt;
    // With negative hours the minutes are subtracted as well: "-03:30 UTC 01:00 DST" gives -210 +
    // 60 = -150 minutes, and the result is 9000 seconds. "+05:30 UTC 00:00 DST" gives -19800.
    const auto minutesOf = [](int hours, int minutes) { return hours * 60 + (hours < 0 ? -minutes : minutes); };
    const int localMinusUtc = minutesOf(utcHours, utcMinutes) + minutesOf(dstHours, dstMinutes);
    return static_cast<float>(-localMinusUtc * 60);
}

std::optional<std::array<float, 8>> taggedChromaticities(const KelFB::FrameBuffer& fb)
{
    if (const auto& p = fb.primaries())
        return std::array<float, 8>{p->red.x, p->red.y, p->green.x, p->green.y, p->blue.x, p->blue.y, p->white.x, p->white.y};
    if (fb.primaryColorSpace() == "ArriWideGamut")
        return std::array<float, 8>{0.6840f, 0.3130f, 0.2210f, 0.8480f, 0.0861f, -0.1020f, 0.3127f, 0.3290f};
    const auto& m = fb.rgbToXYZMatrix();
    if (!m) return std::nullopt;
    // Row-major 4x4, XYZ = M * RGB: each column is a primary, their sum the white.
    std::array<float, 8> xy{};
    // Columns 0 to 2 each take one primary, column 0 reading elements 0, 4 and 8. Column 3 is no
    // matrix column: there the inner test lets all three primaries through, and their sum is the
    // white.
    for (int column = 0; column < 4; ++column) {
        double X = 0, Y = 0, Z = 0;
        for (int c = 0; c < 3; ++c)
            if (column == 3 || c == column) {
                X += (*m)[0 * 4 + c];
                Y += (*m)[1 * 4 + c];
                Z += (*m)[2 * 4 + c];
            }
        const double sum = X + Y + Z;
        // The negated test refuses NaN as well as a sum too near zero to divide by. One bad column
        // drops the whole result, so no partly filled array gets out.
        if (!(std::abs(sum) > 1e-9)) return std::nullopt;
        xy[column * 2] = static_cast<float>(X / sum);
        xy[column * 2 + 1] = static_cast<float>(Y / sum);
    }
    return xy;
}

std::string decoderColorSpace(const KelFB::FrameBuffer& fb)
{
    // An unset space comes back as empty text, not as nullopt.
    return fieldText(fb, "ARRI-Decoder/ColorSpace").value_or(std::string());
}

std::optional<std::string> cameraModel(const KelFB::FrameBuffer& fb)
{
    if (auto model = fieldText(fb, "ARRI-Camera/CameraModel")) return model;
    return fieldText(fb, "ARRI-Camera/CameraType");
}

namespace {

// A number attribute that only means something when above 0 and finite (a time, a length).
std::optional<double> positiveAttribute(const KelFB::FrameBuffer& fb, const std::string& name)
{
    const auto value = numberAttribute(fb, name);
    // NaN fails every comparison, so !(value > 0) refuses it where value <= 0 would let it pass;
    // isfinite then removes infinity.
    if (!value || !(*value > 0) || !std::isfinite(*value)) return std::nullopt;
    return value;
}

} // namespace

std::optional<float> exposureSeconds(const KelFB::FrameBuffer& fb)
{
    const auto seconds = positiveAttribute(fb, "ARRI-Camera/ExposureTime");
    return seconds ? std::optional<float>(static_cast<float>(*seconds)) : std::nullopt;
}

std::optional<int> exposureIndex(const KelFB::FrameBuffer& fb)
{
    const auto iso = numberAttribute(fb, "ARRI-Content/ExposureIndex");
    // The bounds keep the cast to int defined, and the negated form refuses NaN too. The cast
    // drops a fraction: 800.7 gives 800.
    if (!iso || !(*iso > 0) || !(*iso < 2147483647.0)) return std::nullopt;
    return static_cast<int>(*iso);
}

std::optional<std::string> bodySerialNumber(const KelFB::FrameBuffer& fb)
{
    // A serial is a 32-bit number in the header; the bound keeps the conversion defined.
    const auto serial = numberAttribute(fb, "ARRI-Camera/CameraSerialNumber");
    if (!serial || !std::isfinite(*serial) || std::abs(*serial) >= 9.2e18) return std::nullopt;
    // Going through long long gives plain digits; to_string of the double would add decimal
    // places.
    return std::to_string(static_cast<long long>(*serial));
}

std::optional<float> focalLengthMM(const KelFB::FrameBuffer& fb)
{
    const auto value = positiveAttribute(fb, "ARRI-Lens/FocalLengthMM");
    return value ? std::optional<float>(static_cast<float>(*value)) : std::nullopt;
}

std::optional<float> apertureFNumber(const KelFB::FrameBuffer& fb)
{
    const auto value = positiveAttribute(fb, "ARRI-Lens/Aperture");
    // 2800 in the header becomes 2.8.
    return value ? std::optional<float>(static_cast<float>(*value / 1000.0)) : std::nullopt;
}

std::optional<float> focusMetres(const KelFB::FrameBuffer& fb)
{
    const auto value = numberAttribute(fb, "ARRI-Lens/FocusDistance");
    // Zero is accepted here, so positiveAttribute would not do. The upper test is >= because a
    // float cannot hold 4294967295 and rounds it to 4294967296, which must be refused too.
    if (!value || !(*value >= 0) || *value >= 4294967295.0) return std::nullopt;
    // Only the exact text "Foot" selects feet; a missing or different unit counts as metres. A
    // value of 10000 in feet is 10 ft, or 3.048 m.
    const bool feet = fieldText(fb, "ARRI-Lens/FocusUnit").value_or("Meter") == "Foot";
    return static_cast<float>(*value / 1000.0 * (feet ? 0.3048 : 1.0));
}

std::optional<std::string> takeComments(const KelFB::FrameBuffer& fb)
{
    if (auto notes = fieldText(fb, "ARRI-Clip/Notes")) return notes;
    // Each part brings its separator only if text stands before it, so a missing production name
    // leaves no leading comma: "scene 12, take 3".
    std::string text = fieldText(fb, "ARRI-Clip/ProductionName").value_or(std::string());
    if (const auto scene = fieldText(fb, "ARRI-Clip/SceneName")) text += (text.empty() ? "" : ", ") + ("scene " + *scene);
    if (const auto take = fieldText(fb, "ARRI-Clip/TakeName")) text += (text.empty() ? "" : ", ") + ("take " + *take);
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace readerhost
