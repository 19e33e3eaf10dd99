/*
 * Works out which part of the active area fills the frame and how large the frame comes out.
 * computeFrameGeometry builds the answer in a local and hands it over once its checks have passed;
 * each step starts from the width and height the step before left, so their order decides the
 * rounding. frameGeometryFor feeds it from the decoder settings, which is how setup, the reported
 * dimensions and the render reach the same numbers.
 */
#include "core/FrameGeometry.h"

#include <algorithm>
#include <cmath>

#include "ArriRaw/Enums.h"
#include "core/DownscaleModes.h"

namespace ArriRaw::core {
namespace {

// The largest centred part of the area with the given aspect. The offset is kept even so the
// crop starts on the same colour-filter phase as the area.
render::Rect cropToAspect(int width, int height, double aspect) noexcept {
    int cropWidth = width, cropHeight = height;
    // An area wider than the aspect loses columns, otherwise it loses rows: 2880 x 2160 at 16:9
    // keeps its width and is cropped to 1620 rows, starting at row 270.
    if (static_cast<double>(width) / height > aspect)
        cropWidth = std::min(width, roundEven(height * aspect));
    else
        cropHeight = std::min(height, roundEven(width / aspect));
    // Dividing by 4 before doubling gives an even offset: 6 spare columns put 2 on the left and 4
    // on the right.
    return {(width - cropWidth) / 4 * 2, (height - cropHeight) / 4 * 2, cropWidth, cropHeight};
}

} // namespace

int roundEven(double v) noexcept {
    if (!(v < 1e9)) return 1000000000;  // NaN or absurd: clamp rather than overflow the int
    return std::max(2, 2 * static_cast<int>(std::lround(v / 2)));
}

ErrorValue computeFrameGeometry(const GeometryRequest& request, FrameGeometry& out) noexcept {
    out = {};
    const int aw = request.activeWidth, ah = request.activeHeight;
    if (aw < 2 || ah < 2) return fail("active area %d x %d is smaller than 2 x 2", aw, ah);

    FrameGeometry g;
    g.crop = {0, 0, aw, ah};
    g.width = aw;
    g.height = ah;
    if (request.downscaleMode != NATIVE_ACTIVE) {
        const DownscaleModeInfo* mode = findDownscaleMode(request.downscaleMode);
        if (!mode) return fail("down-scale mode %d is not 0..108 or %d (NATIVE_ACTIVE)", request.downscaleMode, int(NATIVE_ACTIVE));
        if (mode->sourceWidth != aw)
            return fail("down-scale mode %d (%s) scales from an active width of %d, the file's active width is %d",
                        request.downscaleMode, mode->name, mode->sourceWidth, aw);
        if (mode->format != TargetFormat::Native) {
            const int target = targetWidth(mode->format, mode->aspect);
            const double aspect = aspectRatio(mode->aspect);
            g.width = target;
            if (aspect > 0) {
                g.crop = cropToAspect(aw, ah, aspect);
                g.height = roundEven(target / aspect);
            } else {
                // Without an aspect the whole area is scaled in proportion: 2880 x 2160 to a
                // target of 1920 gives 1440 rows.
                g.height = roundEven(static_cast<double>(target) * ah / aw);
            }
        }
    }

    if (request.proxyMode) {
        // Bins never span more than the crop: a tiny area gets the largest divisor it can hold.
        g.proxyDivisor = request.proxyFactor == 3 ? 4 : 2;
        while (g.proxyDivisor > 1 && (g.crop.width < g.proxyDivisor || g.crop.height < g.proxyDivisor)) g.proxyDivisor /= 2;
        // With divisor 4 a 2880 x 1620 frame becomes 720 x 406, since 405 is rounded to an even
        // number.
        g.width = roundEven(static_cast<double>(g.width) / g.proxyDivisor);
        g.height = roundEven(static_cast<double>(g.height) / g.proxyDivisor);
    }
    if (request.anamorphFactor != 1.0) g.width = roundEven(g.width * request.anamorphFactor);
    out = g;
    return {};
}

ErrorValue frameGeometryFor(const ArriRawDecoderSettings& settings, FrameGeometry& out) noexcept {
    GeometryRequest request;
    request.activeWidth = settings.fileGeometry().activeWidth;
    request.activeHeight = settings.fileGeometry().activeHeight;
    request.downscaleMode = settings.getDownscaleMode();
    request.proxyMode = settings.getProxyMode();
    request.proxyFactor = settings.getProxyFactor();
    request.anamorphFactor = settings.getAnamorphFactor();
    return computeFrameGeometry(request, out);
}

} // namespace ArriRaw::core
