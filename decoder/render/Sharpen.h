#pragma once
// Unsharp mask for resampled frames: v + amount * (v - blur(v)), blur a 5-tap binomial filter in
// each direction with the frame's edge samples repeated.
#include <cstddef>

namespace ArriRaw::render {

// Strength for a sharpness setting 1..100 (50 is mild).
float sharpenAmount(int sharpness) noexcept;

// How far the mask reads around a pixel.
inline constexpr int sharpenHalo = 2;

// `src` covers frame rows/columns [sx0, sx0 + sw) x [sy0, sy0 + sh), clipped to the frame of
// frameWidth x frameHeight; writes dst for the frame region [dx0, dx0 + dw) x [dy0, dy0 + dh),
// which must lie inside the source region once shrunk by the halo (or touch the frame edge).
// `scratch` holds sw * sh floats.
void unsharpMask(const float* src, std::ptrdiff_t srcStride, int sx0, int sy0, int sw, int sh, float* dst,
                 std::ptrdiff_t dstStride, int dx0, int dy0, int dw, int dh, float amount, float* scratch) noexcept;

} // namespace ArriRaw::render
