/*
 * Holds the render choices for a file and guards them. setFromFileHeader seeds them from a
 * validated header, and each checked setter then tests its argument and stores it only when it
 * passes, so a refusal returns before anything changes. The down-scale mode is the one setting
 * whose check also depends on the file, through the active width kept in geometry_. Take the
 * header first, then: taking it later resets every choice already made.
 */
#include "ArriRaw/ArriRawDecoderSettings.h"

#include <cmath>

#include "ArriRaw/RawImageMetadata.h"
#include "core/DownscaleModes.h"
#include "core/Fail.h"
#include "core/FileValidation.h"

namespace ArriRaw {
namespace {

constexpr int minSharpness = 1, maxSharpness = 100, defaultSharpness = 50;
constexpr int minIso = 50, maxIso = 12800, defaultIso = 800;
constexpr double minAnamorph = 0.5, maxAnamorph = 4.0;

// Both ends are accepted. NaN and infinity fail, so a damaged squeeze value cannot get through.
bool anamorphInRange(double f) noexcept { return std::isfinite(f) && f >= minAnamorph && f <= maxAnamorph; }

// The header's target colour space names the look's output; these are the decoder's numbers for it.
ColorSpace colorSpaceForTarget(std::uint32_t target) noexcept {
    // The header numbers the spaces differently from ColorSpace: 1 becomes Video_P3, which is 2
    // there, so a plain cast would pick the wrong space. Unlisted values get wide-gamut LogC.
    switch (target) {
    case 0: return Video_ITU709;
    case 1: return Video_P3;
    case 2: return LogC_WideGamut;
    case 3: return LogC_Film;
    default: return LogC_WideGamut;
    }
}

} // namespace

ArriRawDecoderSettings::ArriRawDecoderSettings() noexcept = default;

// Values the header holds outside the setters' ranges fall back to the defaults, so the settings
// always hold something their own setters would accept.
ErrorValue ArriRawDecoderSettings::setFromFileHeader(const RawImageMetadata& metadata) noexcept {
    // Both checks come before the reset of *this, so a refused header leaves the earlier settings
    // whole.
    if (!metadata.isValid()) return core::fail("settings need a header that was read successfully");
    core::ValidatedFile file;
    if (auto e = core::validateHeader(metadata.arriFileHeader(), file)) return e;
    const auto& info = metadata.arriFileHeader().ImageContentInformation;

    *this = ArriRawDecoderSettings();
    // From here on setDownscaleMode compares a mode's source width with this file's active width.
    geometry_.known = true;
    geometry_.rasterWidth = file.rasterWidth;
    geometry_.rasterHeight = file.rasterHeight;
    geometry_.activeX = file.activeArea.x;
    geometry_.activeY = file.activeArea.y;
    geometry_.activeWidth = file.activeArea.width;
    geometry_.activeHeight = file.activeArea.height;

    debayer_ = ADA_5_SW;
    colorSpace_ = colorSpaceForTarget(info.TargetColorSpace);
    // An active width without a named native mode falls back to NATIVE_ACTIVE.
    downscale_ = static_cast<DownscaleMode>(core::nativeModeForWidth(file.activeArea.width).value_or(NATIVE_ACTIVE));
    // A stored squeeze of 0 is out of range and becomes 1.0.
    anamorphFactor_ = anamorphInRange(info.LensSqueeze) ? info.LensSqueeze : 1.0;
    // Out-of-range values are replaced, not clamped: 101 becomes 50, not 100.
    sharpness_ = info.Sharpness >= minSharpness && info.Sharpness <= maxSharpness ? info.Sharpness : defaultSharpness;
    iso_ = info.ExposureIndex >= minIso && info.ExposureIndex <= maxIso ? info.ExposureIndex : defaultIso;
    proxyMode_ = false;
    proxyFactor_ = 2;
    return {};
}

ErrorValue ArriRawDecoderSettings::setDeBayeringMode(DeBayeringMode mode) noexcept {
    // The limits in the message are literals, so a new last mode means changing both the test and
    // the text.
    if (mode < ADA_1_HW || mode > ADA_5_SW) return core::fail("debayer mode %d is outside 0..5", int(mode));
    debayer_ = mode;
    return {};
}

ErrorValue ArriRawDecoderSettings::setColorSpace(ColorSpace space) noexcept {
    if (space < Video_ITU709 || space > Video_DCI_D65) return core::fail("colour space %d is outside 0..12", int(space));
    colorSpace_ = space;
    return {};
}

ErrorValue ArriRawDecoderSettings::setDownscaleMode(DownscaleMode mode) noexcept {
    // Its number, 1000, lies outside the named modes, so it is accepted ahead of the lookup and
    // for any active width.
    if (mode == NATIVE_ACTIVE) {
        downscale_ = mode;
        return {};
    }
    const core::DownscaleModeInfo* info = core::findDownscaleMode(mode);
    if (!info) return core::fail("down-scale mode %d is not 0..108 or %d (NATIVE_ACTIVE)", int(mode), int(NATIVE_ACTIVE));
    // Without a header any listed mode passes. With one, a mode that scales from 2880 is refused
    // when the active width is 3424.
    if (geometry_.known && info->sourceWidth != geometry_.activeWidth)
        return core::fail("down-scale mode %d (%s) scales from an active width of %d, the file's active width is %d",
                          int(mode), info->name, info->sourceWidth, geometry_.activeWidth);
    downscale_ = mode;
    return {};
}

ErrorValue ArriRawDecoderSettings::setAnamorphFactor(double factor) noexcept {
    if (!anamorphInRange(factor)) return core::fail("anamorphic factor %g is outside 0.5..4", factor);
    anamorphFactor_ = factor;
    return {};
}

ErrorValue ArriRawDecoderSettings::setSharpness(int sharpness) noexcept {
    if (sharpness < minSharpness || sharpness > maxSharpness)
        return core::fail("sharpness %d is outside %d..%d", sharpness, minSharpness, maxSharpness);
    sharpness_ = sharpness;
    return {};
}

ErrorValue ArriRawDecoderSettings::setProxyFactor(int factor) noexcept {
    // Storing a factor does not switch the proxy on; proxyMode_ is set separately.
    if (factor < 2 || factor > 3) return core::fail("proxy factor %d is outside 2..3", factor);
    proxyFactor_ = factor;
    return {};
}

void ArriRawDecoderSettings::setProxyMode(bool on) noexcept { proxyMode_ = on; }

ErrorValue ArriRawDecoderSettings::setISO(int exposureIndex) noexcept {
    if (exposureIndex < minIso || exposureIndex > maxIso)
        return core::fail("exposure index %d is outside %d..%d", exposureIndex, minIso, maxIso);
    iso_ = exposureIndex;
    return {};
}

DeBayeringMode ArriRawDecoderSettings::getDeBayeringMode() const noexcept { return debayer_; }
ColorSpace ArriRawDecoderSettings::getColorSpace() const noexcept { return colorSpace_; }
DownscaleMode ArriRawDecoderSettings::getDownscaleMode() const noexcept { return downscale_; }
double ArriRawDecoderSettings::getAnamorphFactor() const noexcept { return anamorphFactor_; }
int ArriRawDecoderSettings::getSharpness() const noexcept { return sharpness_; }
int ArriRawDecoderSettings::getProxyFactor() const noexcept { return proxyFactor_; }
bool ArriRawDecoderSettings::getProxyMode() const noexcept { return proxyMode_; }
int ArriRawDecoderSettings::getISO() const noexcept { return iso_; }

} // namespace ArriRaw
