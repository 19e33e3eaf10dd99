/*
 * Picks camera, lens, clip and colour details out of a frame's header attributes and converts them
 * to the units and spellings that image files use. Text attributes are fetched through trimmedText
 * and numeric ones through numberAttribute; the functions built on them then parse, check ranges
 * and scale. A missing or unusable attribute gives nullopt, or an empty string from
 * decoderColorSpace, so a caller can leave the field out. The functions only read the frame and
 * share no state, so they can be called in any order.
 */
#include "FrameMetadata.h"

#include <cmath>
#include <cstdio>

#include "KelFB/FrameBuffer.h"

namespace ari {

// For an empty or all-NUL string the search gives npos, and npos + 1 wraps to 0, so the result is
// empty. NULs before the last other byte stay.
std::string trimmedText(const std::string& bytes) { return bytes.substr(0, bytes.find_last_not_of('\0') + 1); }

std::optional<std::string> trimmedText(const KelFB::FrameBuffer& fb, const std::string& name)
{
    const auto* text = fb.attribute<std::string>(name);
    if (!text) return std::nullopt;
    std::string value = trimmedText(text->value());
    if (value.empty()) return std::nullopt;
    return value;
}

std::optional<double> numberAttribute(const KelFB::FrameBuffer& fb, const std::string& name)
{
    // The type must match the stored attribute, so float is tried first and then int; any other
    // type counts as absent.
    if (const auto* real = fb.attribute<float>(name)) return real->value();
    if (const auto* integer = fb.attribute<int>(name)) return integer->value();
    return std::nullopt;
}

std::string TimeCode::text() const
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%02d", hours, minutes, seconds, frames);
    return buffer;
}

std::optional<TimeCode> masterTimeCode(const KelFB::FrameBuffer& fb)
{
    const auto text = trimmedText(fb, "ARRI-Camera/Master");
    if (!text) return std::nullopt;
    TimeCode tc;
    char separator = 0;
    // %2d also accepts a sign, hence the tests below zero. Both "10:20:30:12" and "10:20:30;12"
    // are accepted, but the separator is not kept: text() writes colons throughout.
    if (std::sscanf(text->c_str(), "%2d:%2d:%2d%c%2d", &tc.hours, &tc.minutes, &tc.seconds, &separator, &tc.frames) != 5 ||
        (separator != ':' && separator != ';') || tc.hours < 0 || tc.hours > 23 || tc.minutes < 0 || tc.minutes > 59 ||
        tc.seconds < 0 || tc.seconds > 59 || tc.frames < 0 || tc.frames > 59)
        return std::nullopt;
    return tc;
}

std::optional<FrameRate> projectFrameRate(const KelFB::FrameBuffer& fb)
{
    const auto fps = numberAttribute(fb, "ARRI-Camera/ProjectFps");
    // The upper bound keeps the products by 1000 below well inside an int.
    if (!fps || !std::isfinite(*fps) || *fps <= 0 || *fps > 10000) return std::nullopt;
    for (const int whole : {24, 30, 48, 60, 120}) {
        // For 24 this is 23.976024, so a header value of 23.976 matches and gives 24000/1001. An
        // exact 24 is 0.024 away, outside the tolerance, and falls through to the whole rates.
        const double ntsc = whole * 1000.0 / 1001.0;
        if (std::abs(*fps - ntsc) < 0.002) return FrameRate{whole * 1000, 1001};
    }
    if (std::abs(*fps - std::round(*fps)) < 1e-4) return FrameRate{static_cast<int>(std::lround(*fps)), 1};
    // The fraction is not reduced: 12.5 becomes 12500/1000.
    return FrameRate{static_cast<int>(std::lround(*fps * 1000)), 1000};
}

std::optional<std::string> captureDate(const KelFB::FrameBuffer& fb)
{
    const auto text = trimmedText(fb, "ARRI-Camera/SysImageCreationTime");
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The last %2d stops at the decimal point, so fractions of a second are dropped: "2020-03-04
    // 05:06:07.89" gives "2020:03:04 05:06:07".
    if (!text || std::sscanf(text->c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6)
        return std::nullopt;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(buffer);
}

std::optional<float> utcOffsetSeconds(const KelFB::FrameBuffer& fb)
{
    const auto text = trimmedText(fb, "ARRI-Camera/SysImageTimeZone");
    int utcHours = 0, utcMinutes = 0, dstHours = 0, dstMinutes = 0;
    if (!text || std::sscanf(text->c_str(), "%d:%d UTC %d:%d DST", &utcHours, &utcMinutes, &dstHours, &dstMinutes) != 4)
        return std::nullopt;
    // A negative hour count takes its minutes with it: -03:30 is -180 - 30 = -210 minutes.
    const auto minutesOf = [](int hours, int minutes) { return hours * 60 + (hours < 0 ? -minutes : minutes); };
    const int localMinusUtc = minutesOf(utcHours, utcMinutes) + minutesOf(dstHours, dstMinutes);
    // Negated because the result is added to local time to reach UTC: "+01:00 UTC 01:00 DST" is
    // 120 minutes ahead, giving -7200.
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
    // Columns 0 to 2 pick one primary each; the extra pass, 3, adds all three columns to get the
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
        // Written as a negation so that a NaN sum is refused along with one near zero, which could
        // not be divided by.
        if (!(std::abs(sum) > 1e-9)) return std::nullopt;
        // A column of 0.4124, 0.2126, 0.0193 sums to 0.6443 and gives x 0.640, y 0.330.
        xy[column * 2] = static_cast<float>(X / sum);
        xy[column * 2 + 1] = static_cast<float>(Y / sum);
    }
    return xy;
}

std::string decoderColorSpace(const KelFB::FrameBuffer& fb)
{
    return trimmedText(fb, "ARRI-Decoder/ColorSpace").value_or(std::string());
}

std::optional<float> apertureFNumber(const KelFB::FrameBuffer& fb)
{
    const auto value = numberAttribute(fb, "ARRI-Lens/Aperture");
    // The negated test refuses NaN as well as zero and negative values. A header value of 2800
    // gives 2.8.
    if (!value || !(*value > 0)) return std::nullopt;
    return static_cast<float>(*value / 1000.0);
}

std::optional<float> focusMetres(const KelFB::FrameBuffer& fb)
{
    const auto value = numberAttribute(fb, "ARRI-Lens/FocusDistance");
    // Zero is a valid distance here, unlike for the aperture.
    if (!value || !(*value >= 0) || *value >= 4294967295.0) return std::nullopt;
    // Any unit other than "Foot", or none, counts as metres. 10000 with "Foot" is 10 feet, so
    // 3.048.
    const bool feet = trimmedText(fb, "ARRI-Lens/FocusUnit").value_or("Meter") == "Foot";
    return static_cast<float>(*value / 1000.0 * (feet ? 0.3048 : 1.0));
}

std::optional<std::string> takeComments(const KelFB::FrameBuffer& fb)
{
    if (auto notes = trimmedText(fb, "ARRI-Clip/Notes")) return notes;
    std::string text = trimmedText(fb, "ARRI-Clip/ProductionName").value_or(std::string());
    // The comma is added only after earlier text, so a missing production or scene leaves no stray
    // separator: a take alone reads "take 3".
    if (const auto scene = trimmedText(fb, "ARRI-Clip/SceneName")) text += (text.empty() ? "" : ", ") + ("scene " + *scene);
    if (const auto take = trimmedText(fb, "ARRI-Clip/TakeName")) text += (text.empty() ? "" : ", ") + ("take " + *take);
    if (text.empty()) return std::nullopt;
    return text;
}

} // namespace ari
