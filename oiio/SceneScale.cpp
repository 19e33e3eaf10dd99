/*
 * Converts 16-bit integers to the bits of half floats. Both take two bytes, so each result can
 * overwrite its source, and each row is handled by one task alone.
 */
#include "SceneScale.h"

#include <cstdint>

#include <Imath/half.h>
#include <OpenImageIO/parallel.h>

namespace arioiio {

unsigned short sceneHalfBits(unsigned short value, float unit) { return half(float(value) * unit).bits(); }

void scaleToSceneInPlace(void* data, int width, int height, int channels, std::ptrdiff_t xstride,
                         std::ptrdiff_t ystride, float scale)
{
    const float unit = scale / 65535.0f;
    auto* base = static_cast<unsigned char*>(data);
    // Counted in samples, not bytes: an xstride of 6 gives a step of 3.
    const std::size_t step = static_cast<std::size_t>(xstride) / 2;
    OIIO::parallel_for(int64_t(0), int64_t(height), [&](int64_t y) {
        auto* row = reinterpret_cast<std::uint16_t*>(base + std::size_t(ystride) * std::size_t(y));
        for (std::size_t x = 0; x < std::size_t(width); ++x)
            for (int c = 0; c < channels; ++c) row[x * step + c] = sceneHalfBits(row[x * step + c], unit);
    });
}

} // namespace arioiio
