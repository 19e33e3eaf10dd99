#pragma once
// log2 / exp2 / pow for the encoders: branch-free so that the encoding loops vectorise, and
// accurate to about 1e-7 relative, far below one 16-bit code value.
#include <bit>
#include <cstdint>

#include "render/CpuDispatch.h"

namespace ArriRaw::render {

// For x > 0 and finite; smaller inputs are clamped to the smallest normal float.
ARRIRAW_FORCE_INLINE float fastLog2(float x) noexcept {
    x = x > 1.17549435e-38f ? x : 1.17549435e-38f;
    std::int32_t bits = std::bit_cast<std::int32_t>(x);
    // Split into m * 2^e with m in [sqrt(1/2), sqrt(2)) so the series below converges fast.
    std::int32_t e = (bits - 0x3f3504f3) >> 23;
    float m = std::bit_cast<float>(static_cast<std::uint32_t>(bits) - (static_cast<std::uint32_t>(e) << 23));
    float s = (m - 1.0f) / (m + 1.0f);
    float s2 = s * s;
    // ln(m) = 2 atanh(s) = 2 (s + s^3/3 + s^5/5 + s^7/7 + s^9/9)
    float p = 2.0f + s2 * (0.666666667f + s2 * (0.4f + s2 * (0.285714286f + s2 * 0.222222222f)));
    return static_cast<float>(e) + s * p * 1.44269504f;
}

ARRIRAW_FORCE_INLINE float fastExp2(float x) noexcept {
    x = x < 127.0f ? x : 127.0f;
    x = x > -126.0f ? x : -126.0f;
    float n = static_cast<float>(static_cast<std::int32_t>(x + 126.5f) - 126);  // round to nearest
    float f = x - n;                                                            // in [-0.5, 0.5]
    // 2^f by its Taylor series in f ln 2, degree 7.
    float p =
        1.0f +
        f * (0.693147181f +
             f * (0.240226507f +
                  f * (0.0555041087f +
                       f * (0.00961812911f + f * (0.00133335581f + f * (0.000154035304f + f * 0.0000152527338f))))));
    std::uint32_t scale = static_cast<std::uint32_t>(static_cast<std::int32_t>(n) + 127) << 23;
    return p * std::bit_cast<float>(scale);
}

// x^y for x >= 0 (0 for x <= 0).
ARRIRAW_FORCE_INLINE float fastPow(float x, float y) noexcept {
    float r = fastExp2(y * fastLog2(x));
    return x > 0.0f ? r : 0.0f;
}

} // namespace ArriRaw::render
