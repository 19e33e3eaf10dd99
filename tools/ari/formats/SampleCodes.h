#pragma once
// The integer codes of a frame's samples, for the writers that convert them themselves (PPM,
// JPEG): 16-bit codes as decoded, half samples clamped to 0..1 (NaN as 0), and 8-bit codes
// rounded from 16-bit ones.
#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "picture/FramePixels.h"

namespace ari {

inline std::uint16_t sixteenBitCode(const FramePixels& pixels, std::size_t i)
{
    if (!pixels.half) return pixels.samples[i];
    half h;
    h.setBits(pixels.samples[i]);
    const float v = static_cast<float>(h);
    return static_cast<std::uint16_t>(std::lround(std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 65535.0f));
}

inline std::uint8_t eightBitCode(std::uint16_t code) { return static_cast<std::uint8_t>((code * 255u + 32767u) / 65535u); }

} // namespace ari
