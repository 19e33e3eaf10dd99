/*
 * Gathers what the renderer needs in two halves: a SourceFormat taken from the validated header,
 * and RenderSettings taken from the user's settings plus the computed geometry.
 * validateSettingsForRender runs the second half without a file's bytes, so setup can refuse a
 * combination before any frame is read.
 */
#include "core/RenderJobBuilder.h"

#include <algorithm>
#include <cmath>

#include "ArriRaw/Limits.h"
#include "ArriRawMeta/HeaderMarkers.h"
#include "core/CfaPattern.h"

namespace ArriRaw::core {
namespace {

constexpr std::uint32_t defaultKelvin = 5600;

// Black in stored units: the header's when it is set and below white, else the usual sensor
// black of the data's bit depth.
float blackLevelOf(const ArriRawMeta::ArriFileHeaderV3& h, float white) noexcept {
    const std::int32_t black = h.ImageContentInformation.BlackLevel;
    // Black may run from 0 up to but not including white, so white minus black stays positive:
    // with white at 4095 a stored 4094 is kept, while 4095 falls back to 16.
    if (ArriRawMeta::isSet(black) && black >= 0 && black < white) return static_cast<float>(black);
    return h.Image.DataType == 4 ? 256.0f : 16.0f;
}

} // namespace

render::SourceFormat makeSourceFormat(const ValidatedFile& file) noexcept {
    const auto& h = file.header();
    const auto& info = h.ImageContentInformation;
    render::SourceFormat s;
    s.rasterWidth = file.rasterWidth();
    s.rasterHeight = file.rasterHeight();
    s.dataType = file.dataType();
    s.dataSpace = file.dataSpace();
    s.dataOffset = file.dataOffset();
    s.cfa = cfaLayoutForCamera(h.Camera.CameraType);
    s.area = file.activeArea();
    s.whiteLevel = file.dataType() == 4 ? 65535.0f : 4095.0f;
    s.blackLevel = blackLevelOf(h, s.whiteLevel);

    // Gains that are not all plausible would turn the picture to noise; use none instead.
    const bool gainsUsable = std::all_of(std::begin(info.WhiteBalanceFactors), std::end(info.WhiteBalanceFactors),
                                         [](float g) { return std::isfinite(g) && g > 0.0f && g <= limits::maxWhiteBalanceGain; });
    // The gains are taken or dropped together: factors of 1.5, 1 and NaN give 1, 1, 1, because
    // keeping the 1.5 alone would tint the picture.
    for (int c = 0; c < 3; ++c) s.whiteBalance[c] = gainsUsable ? info.WhiteBalanceFactors[c] : 1.0f;
    s.whiteBalanceApplied = info.WBAppliedInCameraFlag != 0;

    // One infinite or NaN entry rejects the whole matrix; the flag then tells that colorMatrix was
    // not filled from the header.
    s.hasColorMatrix = std::all_of(std::begin(info.ColorMatrix), std::end(info.ColorMatrix),
                                   [](float v) { return std::isfinite(v); });
    if (s.hasColorMatrix) std::copy(std::begin(info.ColorMatrix), std::end(info.ColorMatrix), s.colorMatrix);

    const std::uint32_t kelvin = info.WhiteBalance;
    s.whiteBalanceKelvin = ArriRawMeta::isSet(kelvin) && kelvin > 0 ? kelvin : defaultKelvin;
    return s;
}

render::RenderSettings makeRenderSettings(const ArriRawDecoderSettings& settings, const FrameGeometry& geometry,
                                          int numThreads) noexcept {
    render::RenderSettings r;
    r.debayerMode = settings.getDeBayeringMode();
    r.colorSpace = settings.getColorSpace();
    r.exposureIndex = settings.getISO();
    r.sharpness = settings.getSharpness();
    // The crop stays relative to the active area, whose own position travels separately in
    // SourceFormat::area.
    r.crop = geometry.crop;
    r.proxyDivisor = geometry.proxyDivisor;
    r.outWidth = geometry.width;
    r.outHeight = geometry.height;
    r.numThreads = numThreads;
    return r;
}

ErrorValue validateSettingsForRender(const ArriRawDecoderSettings& settings) noexcept {
    FrameGeometry geometry;
    if (auto e = frameGeometryFor(settings, geometry)) return e;
    const auto& file = settings.fileGeometry();
    // No frame is rendered here, so the thread count is passed as 0.
    return render::validateRenderSettings(file.activeWidth, file.activeHeight,
                                          makeRenderSettings(settings, geometry, 0));
}

} // namespace ArriRaw::core
