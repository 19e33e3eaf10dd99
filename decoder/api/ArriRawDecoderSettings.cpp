/*
 * Fills the render settings from a parsed header and lets the caller change them one at a time.
 * The header path replaces out-of-range values with defaults, while the setters refuse them and
 * keep the old value. The file geometry is stored along with the settings, because the down-scale
 * modes depend on the active width and the decoder later compares it with the file it renders.
 * Calling setFromFileHeader again discards every earlier change, so setters belong after it.
 */
#include "ArriRaw/ArriRawDecoderSettings.h"

#include <cmath>

#include "ArriRaw/Limits.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRaw/TargetColorSpace.h"
#include "core/DownscaleModes.h"
#include "core/FileValidation.h"

namespace ArriRaw {
namespace {

using namespace limits;

// Both ends are included, so 0.5 and 4.0 pass; NaN and the infinities fail.
bool anamorphInRange(double f) noexcept { return std::isfinite(f) && f >= minAnamorph && f <= maxAnamorph; }

} // namespace

ArriRawDecoderSettings::ArriRawDecoderSettings() noexcept = default;

// Values the header holds outside the setters' ranges fall back to the defaults, so the settings
// always hold something their own setters would accept.
ErrorValue ArriRawDecoderSettings::setFromFileHeader(const RawImageMetadata& metadata) noexcept {
    // Returns before anything is reset, so an invalid header leaves the current settings alone.
    if (!metadata.isValid()) return fail("settings need a header that was read successfully");
    const core::ValidatedFile file = core::validatedFileOf(metadata);
    const auto& info = file.header().ImageContentInformation;
    const render::Rect& active = file.activeArea();

    *this = ArriRawDecoderSettings();
    // Set only here, after the reset to defaults; ArriRawDecoder::setup refuses settings without
    // this flag.
    geometry_.known = true;
    geometry_.rasterWidth = file.rasterWidth();
    geometry_.rasterHeight = file.rasterHeight();
    geometry_.activeX = active.x;
    geometry_.activeY = active.y;
    geometry_.activeWidth = active.width;
    geometry_.activeHeight = active.height;

    debayer_ = ADA_5_SW;
    // A target of 1 gives Video_P3; a value without a mapping, such as 7, gives LogC_WideGamut.
    colorSpace_ = colorSpaceForTarget(info.TargetColorSpace).value_or(LogC_WideGamut);
    // An active width that no native mode has selects NATIVE_ACTIVE, which setDownscaleMode
    // accepts for every file.
    downscale_ = static_cast<DownscaleMode>(core::nativeModeForWidth(active.width).value_or(NATIVE_ACTIVE));
    // An unset squeeze is stored as NaN, fails the range test and becomes 1.0, as does a squeeze
    // of 0.
    anamorphFactor_ = anamorphInRange(info.LensSqueeze) ? info.LensSqueeze : 1.0;
    // Out-of-range values are replaced, not clamped: 100 stays 100, but 101 becomes 50.
    sharpness_ = info.Sharpness >= minSharpness && info.Sharpness <= maxSharpness ? info.Sharpness : defaultSharpness;
    // The same rule applies here: an index of 25 becomes 800, not the minimum of 50.
    iso_ = info.ExposureIndex >= minIso && info.ExposureIndex <= maxIso ? info.ExposureIndex : defaultIso;
    proxyMode_ = false;
    proxyFactor_ = defaultProxyFactor;
    return {};
}

ErrorValue ArriRawDecoderSettings::setDeBayeringMode(DeBayeringMode mode) noexcept {
    // The enumeration can carry any int, so a cast value such as -1 or 6 reaches this test and is
    // refused.
    if (mode < ADA_1_HW || mode > lastDeBayeringMode)
        return fail("debayer mode %d is outside 0..%d", int(mode), int(lastDeBayeringMode));
    debayer_ = mode;
    return {};
}

ErrorValue ArriRawDecoderSettings::setColorSpace(ColorSpace space) noexcept {
    if (space < Video_ITU709 || space > lastColorSpace)
        return fail("colour space %d is outside 0..%d", int(space), int(lastColorSpace));
    colorSpace_ = space;
    return {};
}

ErrorValue ArriRawDecoderSettings::setDownscaleMode(DownscaleMode mode) noexcept {
    // Handled before the table lookup, since its number, 1000, lies outside the named modes, and
    // it needs no particular active width.
    if (mode == NATIVE_ACTIVE) {
        downscale_ = mode;
        return {};
    }
    const core::DownscaleModeInfo* info = core::findDownscaleMode(mode);
    if (!info) return fail("down-scale mode %d is not 0..108 or %d (NATIVE_ACTIVE)", int(mode), int(NATIVE_ACTIVE));
    // The width can be compared only once a header has been taken. Before that any named mode is
    // stored, and a later setFromFileHeader replaces it with the mode chosen for the file.
    if (geometry_.known && info->sourceWidth != geometry_.activeWidth)
        return fail("down-scale mode %d (%s) scales from an active width of %d, the file's active width is %d",
                          int(mode), info->name, info->sourceWidth, geometry_.activeWidth);
    downscale_ = mode;
    return {};
}

ErrorValue ArriRawDecoderSettings::setAnamorphFactor(double factor) noexcept {
    // The range test also covers NaN, so the stored factor is always finite.
    if (!anamorphInRange(factor)) return fail("anamorphic factor %g is outside %g..%g", factor, minAnamorph, maxAnamorph);
    anamorphFactor_ = factor;
    return {};
}

ErrorValue ArriRawDecoderSettings::setSharpness(int sharpness) noexcept {
    if (sharpness < minSharpness || sharpness > maxSharpness)
        return fail("sharpness %d is outside %d..%d", sharpness, minSharpness, maxSharpness);
    sharpness_ = sharpness;
    return {};
}

ErrorValue ArriRawDecoderSettings::setProxyFactor(int factor) noexcept {
    // The factor is stored whether or not proxy mode is on, so the two setters can be called in
    // either order.
    if (factor < minProxyFactor || factor > maxProxyFactor)
        return fail("proxy factor %d is outside %d..%d", factor, minProxyFactor, maxProxyFactor);
    proxyFactor_ = factor;
    return {};
}

void ArriRawDecoderSettings::setProxyMode(bool on) noexcept { proxyMode_ = on; }

ErrorValue ArriRawDecoderSettings::setISO(int exposureIndex) noexcept {
    // Any whole number in the range is accepted, not just the usual exposure steps.
    if (exposureIndex < minIso || exposureIndex > maxIso)
        return fail("exposure index %d is outside %d..%d", exposureIndex, minIso, maxIso);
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
