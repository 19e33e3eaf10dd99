#pragma once
// The frame's attributes read as the values output files carry: texts without their NUL
// padding, the master time code, the project frame rate as a fraction, the capture date, and
// the colour tagging as chromaticities.
#include <array>
#include <optional>
#include <string>

namespace KelFB {
class FrameBuffer;
class FBAttribute;
}

namespace ari {

// A string attribute with trailing NUL bytes cut off; nullopt when absent, not a string, or empty.
std::optional<std::string> trimmedText(const KelFB::FrameBuffer& fb, const std::string& name);
std::string trimmedText(const std::string& bytes);
// A float or int attribute as a number.
std::optional<double> numberAttribute(const KelFB::FrameBuffer& fb, const std::string& name);

struct TimeCode {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    std::string text() const;  // "hh:mm:ss:ff"
};
// "ARRI-Camera/Master", "hh:mm:ss:ff".
std::optional<TimeCode> masterTimeCode(const KelFB::FrameBuffer& fb);

struct FrameRate {
    int numerator = 0, denominator = 1;
    double value() const { return static_cast<double>(numerator) / denominator; }
};
// "ARRI-Camera/ProjectFps": 23.976 -> 24000/1001, the other NTSC rates alike, else a whole or
// thousandth rate.
std::optional<FrameRate> projectFrameRate(const KelFB::FrameBuffer& fb);

// "ARRI-Camera/SysImageCreationTime" "YYYY-MM-DD hh:mm:ss.ss" as "YYYY:MM:DD hh:mm:ss".
std::optional<std::string> captureDate(const KelFB::FrameBuffer& fb);
// Seconds to add to the local capture time to get UTC, from "ARRI-Camera/SysImageTimeZone"
// ("+hh:mm UTC hh:mm DST"): local = UTC + offset + DST.
std::optional<float> utcOffsetSeconds(const KelFB::FrameBuffer& fb);

// Red, green, blue and white xy of the tagged primaries: the frame's own, else the standard
// ARRI Wide Gamut values for "ArriWideGamut", else derived from the RGB-to-XYZ matrix.
std::optional<std::array<float, 8>> taggedChromaticities(const KelFB::FrameBuffer& fb);

// "ARRI-Decoder/ColorSpace" (e.g. "LogC_WideGamut").
std::string decoderColorSpace(const KelFB::FrameBuffer& fb);

// Lens aperture as an f-number (the header holds thousandths) and focus distance in metres (the
// header holds thousandths of its unit).
std::optional<float> apertureFNumber(const KelFB::FrameBuffer& fb);
std::optional<float> focusMetres(const KelFB::FrameBuffer& fb);

// The note of the take, or "production, scene S, take T" when the note is empty.
std::optional<std::string> takeComments(const KelFB::FrameBuffer& fb);

} // namespace ari
