#pragma once
// The reader's attributes read as the standard values output files and image libraries carry:
// texts up to their first NUL, the master time code, the project frame rate as a fraction, the
// capture date, lens values in standard units, and the colour tagging as chromaticities. Every host
// of the reader (`ari`, the OpenImageIO plug-in) reads them here, so that they cannot disagree.
#include <array>
#include <optional>
#include <string>

namespace KelFB {
class FrameBuffer;
class FBAttribute;
}

namespace readerhost {

// The text of a header string field: its bytes up to the first NUL.
std::string fieldText(const std::string& bytes);
// A string attribute's fieldText; nullopt when absent, not a string, or empty.
std::optional<std::string> fieldText(const KelFB::FrameBuffer& fb, const std::string& name);
// A float or int attribute as a number.
std::optional<double> numberAttribute(const KelFB::FrameBuffer& fb, const std::string& name);

struct TimeCode {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
    std::string text() const;  // "hh:mm:ss:ff"
};
// "hh:mm:ss:ff" (or "hh:mm:ss;ff") with hours 0..23 and the rest 0..59; nullopt otherwise.
std::optional<TimeCode> parseTimeCode(const std::string& text);
// "ARRI-Camera/Master" through parseTimeCode.
std::optional<TimeCode> masterTimeCode(const KelFB::FrameBuffer& fb);
// The SMPTE 12M time word (BCD, hours in the top byte, no flags).
unsigned smpteTimeWord(const TimeCode& tc);

struct FrameRate {
    int numerator = 0, denominator = 1;
    double value() const { return static_cast<double>(numerator) / denominator; }
};
// A rate as the header stores it (whole thousandths) as a fraction: the thousandth nearest
// n*1000/1001 for n in 24, 30, 48, 60, 120 (23.976, 29.97, 47.952, 59.94, 119.88) as n*1000/1001,
// every other rate in lowest terms (25 -> 25/1, 25.5 -> 51/2). nullopt unless 0.0005 <= fps <= 10000.
std::optional<FrameRate> frameRateOf(double fps);
// "ARRI-Camera/ProjectFps" through frameRateOf.
std::optional<FrameRate> projectFrameRate(const KelFB::FrameBuffer& fb);

// "YYYY-MM-DD hh:mm:ss" (and anything after) as Exif's "YYYY:MM:DD hh:mm:ss"; nullopt for any
// other shape.
std::optional<std::string> exifDateTime(const std::string& text);
// "ARRI-Camera/SysImageCreationTime" ("YYYY-MM-DD hh:mm:ss.ss") through exifDateTime.
std::optional<std::string> captureDate(const KelFB::FrameBuffer& fb);
// Seconds to add to the local capture time to get UTC, from "ARRI-Camera/SysImageTimeZone"
// ("+hh:mm UTC hh:mm DST"): local = UTC + offset + DST.
std::optional<float> utcOffsetSeconds(const KelFB::FrameBuffer& fb);

// Red, green, blue and white xy of the tagged primaries: the frame's own, else the standard
// ARRI Wide Gamut values for "ArriWideGamut", else derived from the RGB-to-XYZ matrix.
std::optional<std::array<float, 8>> taggedChromaticities(const KelFB::FrameBuffer& fb);

// "ARRI-Decoder/ColorSpace" (e.g. "LogC_WideGamut").
std::string decoderColorSpace(const KelFB::FrameBuffer& fb);

// "ARRI-Camera/CameraModel", else "ARRI-Camera/CameraType" when the model is not set.
std::optional<std::string> cameraModel(const KelFB::FrameBuffer& fb);
// "ARRI-Camera/ExposureTime" in seconds, when above 0 and finite.
std::optional<float> exposureSeconds(const KelFB::FrameBuffer& fb);
// "ARRI-Content/ExposureIndex" (the ISO), when above 0 and below 2^31 - 1.
std::optional<int> exposureIndex(const KelFB::FrameBuffer& fb);
// "ARRI-Camera/CameraSerialNumber" as decimal text, when it is a finite number.
std::optional<std::string> bodySerialNumber(const KelFB::FrameBuffer& fb);
// "ARRI-Lens/FocalLengthMM" when above 0.
std::optional<float> focalLengthMM(const KelFB::FrameBuffer& fb);

// Lens aperture as an f-number (the header holds thousandths) and focus distance in metres (the
// header holds thousandths of its unit).
std::optional<float> apertureFNumber(const KelFB::FrameBuffer& fb);
std::optional<float> focusMetres(const KelFB::FrameBuffer& fb);

// The note of the take, or "production, scene S, take T" when the note is empty.
std::optional<std::string> takeComments(const KelFB::FrameBuffer& fb);

} // namespace readerhost
