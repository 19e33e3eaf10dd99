// The contract checks renderFrame makes before it reads a byte: the front end validated the
// job already, but the renderer must stay inside the file and the planes even if it did not.
// One function per concern, called in a fixed order, the first failure reported. The checks on
// the settings alone are also the decoder's set-up checks, so a set-up the decoder accepts is one
// the renderer accepts.
#include <cmath>

#include "ArriRaw/Enums.h"
#include "ArriRaw/Limits.h"
#include "render/RenderPipeline.h"
#include "render/Unpack.h"

namespace ArriRaw::render {
namespace {

// Compares x with width - r.width because x + r.width could overflow for a huge x. With a width of
// 100 and a rectangle 40 wide, x may be at most 60. Empty rectangles are refused.
bool insideRect(const Rect& r, int width, int height) {
    return r.width > 0 && r.height > 0 && r.x >= 0 && r.y >= 0 && r.x <= width - r.width && r.y <= height - r.height;
}

// The limits are cast to int so that a negative side compares as negative and is not turned into a
// large unsigned number.
bool sideInRange(int side) {
    return side >= static_cast<int>(limits::minSide) && side <= static_cast<int>(limits::maxSide);
}

ErrorValue checkRaster(const SourceFormat& source) noexcept {
    if (!sideInRange(source.rasterWidth) || !sideInRange(source.rasterHeight))
        return fail("raster size %dx%d is outside %u..%u", source.rasterWidth, source.rasterHeight, limits::minSide,
                    limits::maxSide);
    if (source.rasterWidth % 2 != 0) return fail("raster width %d is not even", source.rasterWidth);
    return {};
}

ErrorValue checkEncoding(const SourceFormat& source) noexcept {
    if (source.dataType != 1 && source.dataType != 2 && source.dataType != 4)
        return fail("data type %d is not 1, 2 or 4", source.dataType);
    if (source.dataSpace != 0 && source.dataSpace != 1) return fail("data space %d is not 0 or 1", source.dataSpace);
    return {};
}

// Comes after the raster and encoding checks, so the byte count is worked out from a size and data
// type already known to be in range.
ErrorValue checkRasterInFile(const SourceFormat& source, std::size_t fileSize) noexcept {
    if (!rasterFitsFile(source, fileSize))
        return fail("image data needs %llu bytes at offset %llu, the file has %llu",
                    static_cast<unsigned long long>(rasterByteCount(source)),
                    static_cast<unsigned long long>(source.dataOffset), static_cast<unsigned long long>(fileSize));
    return {};
}

ErrorValue checkArea(const SourceFormat& source) noexcept {
    const Rect& a = source.area;
    if (!insideRect(a, source.rasterWidth, source.rasterHeight))
        return fail("area %d,%d %dx%d is not inside the %dx%d raster", a.x, a.y, a.width, a.height, source.rasterWidth,
                    source.rasterHeight);
    // insideRect accepts a single row or column, so this needs a test of its own.
    if (a.width < 2 || a.height < 2)  // the edge mirror needs a whole Bayer period
        return fail("area %dx%d is smaller than 2x2", a.width, a.height);
    return {};
}

ErrorValue checkLevels(const SourceFormat& source) noexcept {
    // Black strictly below white keeps both divisors in OutputEncoding, the white level and white
    // minus black, above zero. NaN is caught by isfinite.
    if (!std::isfinite(source.blackLevel) || !std::isfinite(source.whiteLevel) || source.blackLevel < 0 ||
        !(source.whiteLevel > source.blackLevel))
        return fail("black level %g and white level %g: need 0 <= black < white", double(source.blackLevel),
                    double(source.whiteLevel));
    return {};
}

ErrorValue checkWhiteBalance(const SourceFormat& source) noexcept {
    for (int c = 0; c < 3; ++c) {
        const float gain = source.whiteBalance[c];
        // isfinite is needed because NaN would pass both comparisons.
        if (!std::isfinite(gain) || gain <= 0 || gain > limits::maxWhiteBalanceGain)
            return fail("white balance factor %d is %g, outside (0, %g]", c, double(gain),
                        double(limits::maxWhiteBalanceGain));
    }
    return {};
}

ErrorValue checkColorMatrix(const SourceFormat& source) noexcept {
    // The elements are read only when the flag is set; otherwise the matrix comes from the colour
    // temperature, and their content does not matter.
    if (source.hasColorMatrix)
        for (int i = 0; i < 12; ++i)
            if (!std::isfinite(source.colorMatrix[i])) return fail("colour matrix element %d is not finite", i);
    return {};
}

template <class T>
ErrorValue checkPlanes(const RenderSettings& settings, const OutputPlanes<T>& out) noexcept {
    if (out.width != settings.outWidth || out.height != settings.outHeight)
        return fail("planes are %dx%d, the frame is %dx%d", out.width, out.height, settings.outWidth,
                    settings.outHeight);
    for (int p = 0; p < 3; ++p)
        if (out.plane[p] == nullptr) return fail("plane %d is missing", p);
    if (out.pixelStep < 1) return fail("pixel step %d is below 1", out.pixelStep);
    // Bytes from a row's first sample to its last; the last pixel needs one sample, not a whole
    // step. For 1920 pixels of 16-bit samples at step 3 that is (1919 * 3 + 1) * 2 = 11516. The
    // max keeps a width of 0 or less from wrapping round in the unsigned arithmetic.
    const std::size_t rowBytes = (std::size_t(std::max(out.width, 1) - 1) * std::size_t(out.pixelStep) + 1) * sizeof(T);
    // Rows are reached by adding the byte stride and casting to T*, so a stride that is no
    // multiple of T's alignment would give misaligned pointers.
    if (out.strideBytes < rowBytes || out.strideBytes % alignof(T) != 0)
        return fail("row stride %llu bytes is below the %llu a row needs or misaligned",
                    static_cast<unsigned long long>(out.strideBytes), static_cast<unsigned long long>(rowBytes));
    return {};
}

ErrorValue checkScale(const RenderSettings& settings) noexcept {
    const Rect& c = settings.crop;
    const int d = settings.proxyDivisor;
    // Has to come first, since workSize divides by the divisor.
    if (d != 1 && d != 2 && d != 4) return fail("proxy divisor %d is not 1, 2 or 4", d);
    const WorkSize work = workSize(settings);
    // Integer division can reach zero: a crop 3 wide at divisor 4 gives a work width of 0.
    if (work.width < 1 || work.height < 1)
        return fail("crop %dx%d is smaller than the proxy divisor %d", c.width, c.height, d);
    // Multiplies instead of dividing, so no rounding blurs the limits. A work width of 2880
    // accepts outputs from 180, as 180 * 16 = 2880, up to 23040; 179 is refused. The upper bound
    // is tested first, so outWidth * maxDownscale is taken only for a width already bounded.
    if (settings.outWidth < 1 || settings.outHeight < 1 || settings.outWidth > work.width * maxUpscale ||
        settings.outHeight > work.height * maxUpscale || settings.outWidth * maxDownscale < work.width ||
        settings.outHeight * maxDownscale < work.height)
        return fail("output %dx%d from %dx%d: scale outside 1/%d..%d", settings.outWidth, settings.outHeight,
                    work.width, work.height, maxDownscale, maxUpscale);
    return {};
}

} // namespace

// Size of the image between demosaicing or binning and resampling. A remainder is dropped: a crop
// 1921 wide at divisor 2 gives 960. FramePlan and checkScale both use it, so the plan works with
// the size that was checked.
WorkSize workSize(const RenderSettings& settings) noexcept {
    const int d = settings.proxyDivisor;
    return {settings.crop.width / d, settings.crop.height / d};
}

// Needs only the area's size, not the file or the planes, so it can run before those exist.
ErrorValue validateRenderSettings(int areaWidth, int areaHeight, const RenderSettings& settings) noexcept {
    if (settings.colorSpace < 0 || settings.colorSpace > lastColorSpace)
        return fail("colour space %d is outside 0..%d", settings.colorSpace, int(lastColorSpace));
    if (settings.exposureIndex < limits::minIso || settings.exposureIndex > limits::maxIso)
        return fail("exposure index %d is outside %d..%d", settings.exposureIndex, limits::minIso, limits::maxIso);
    const Rect& c = settings.crop;
    if (!insideRect(c, areaWidth, areaHeight))
        return fail("crop %d,%d %dx%d is not inside the %dx%d area", c.x, c.y, c.width, c.height, areaWidth, areaHeight);
    // Last, so the crop is already known to be positive and inside the area when the scale is
    // worked out.
    return checkScale(settings);
}

template <class T>
ErrorValue validateRenderJob(const SourceFormat& source, const RenderSettings& settings, const std::uint8_t* file,
                             std::size_t fileSize, const OutputPlanes<T>& out) noexcept {
    if (file == nullptr) return fail("file: no bytes given");
    // An ErrorValue tests true when it holds a failure, so the chain stops at the first one. The
    // order matters: later checks rely on values the earlier ones have accepted.
    if (auto e = checkRaster(source)) return e;
    if (auto e = checkEncoding(source)) return e;
    if (auto e = checkRasterInFile(source, fileSize)) return e;
    if (auto e = checkArea(source)) return e;
    if (auto e = checkLevels(source)) return e;
    if (auto e = checkWhiteBalance(source)) return e;
    if (auto e = checkColorMatrix(source)) return e;
    // The crop is relative to the area, so this has to follow checkArea.
    if (auto e = validateRenderSettings(source.area.width, source.area.height, settings)) return e;
    // The planes are compared with the output size, which has passed its own check by now.
    return checkPlanes(settings, out);
}

// The two sample types the renderer supports; the template body is in this source file, so others
// would not link.
template ErrorValue validateRenderJob(const SourceFormat&, const RenderSettings&, const std::uint8_t*, std::size_t,
                                      const OutputPlanes<std::uint16_t>&) noexcept;
template ErrorValue validateRenderJob(const SourceFormat&, const RenderSettings&, const std::uint8_t*, std::size_t,
                                      const OutputPlanes<half>&) noexcept;

} // namespace ArriRaw::render
