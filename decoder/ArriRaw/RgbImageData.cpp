/*
 * Binds caller-owned planes to an image once their layout has been checked. The order of the
 * checks matters: sizes and pixel step must be known positive before they are cast to unsigned,
 * and the members are written only after the last check.
 */
#include "ArriRaw/RgbImageData.h"

#include <cstdint>
#include <limits>


namespace ArriRaw {

template <class T>
ErrorValue RgbImageDataTpl<T>::map(T* r, T* g, T* b, unsigned long strideBytes, int width, int height,
                                   int flags, int pixelStep) noexcept {
    // A refused mapping leaves nothing mapped, so a later render cannot reach stale planes.
    *this = RgbImageDataTpl();
    if (flags != 0) return fail("map flags %d are not 0", flags);
    if (!r || !g || !b) return fail("map needs three planes, got a null plane");
    if (r == g || g == b || r == b) return fail("map needs three distinct planes");
    for (const T* p : {r, g, b})
        if (reinterpret_cast<std::uintptr_t>(p) % alignof(T))
            return fail("plane address is not aligned to %zu bytes", alignof(T));
    if (width <= 0 || height <= 0) return fail("map size %d x %d is not positive", width, height);
    if (pixelStep < 1) return fail("pixel step %d is below 1", pixelStep);
    // Both factors are below 2^31, so the product fits.
    const unsigned long rowSamples = static_cast<unsigned long>(width - 1) * static_cast<unsigned long>(pixelStep) + 1;
    // With width 1920, step 3 and 2-byte samples this is 1919 * 3 + 1 = 5758 samples, or 11516
    // bytes.
    const unsigned long rowBytes = rowSamples * sizeof(T);
    if (strideBytes < rowBytes)
        return fail("stride %lu bytes is shorter than a row of %lu samples (%lu bytes)", strideBytes, rowSamples,
                    rowBytes);
    // Whole samples per stride keep every row as well aligned as the first.
    if (strideBytes % sizeof(T))
        return fail("stride %lu bytes is not a multiple of the sample size %zu", strideBytes, sizeof(T));
    // Dividing the limit avoids the overflow that stride times height could cause.
    if (strideBytes > std::numeric_limits<std::size_t>::max() / static_cast<std::size_t>(height))
        return fail("stride %lu bytes x %d rows overflows the address range", strideBytes, height);
    planes_[0] = r;
    planes_[1] = g;
    planes_[2] = b;
    stride_ = strideBytes;
    pixelStep_ = pixelStep;
    width_ = width;
    height_ = height;
    return {};
}

// map is defined only in this source, so a new sample type needs its own instantiation here.
template class RgbImageDataTpl<unsigned short>;
template class RgbImageDataTpl<half>;

} // namespace ArriRaw
