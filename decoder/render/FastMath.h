#pragma once
// log2 / exp2 / pow for the encoders: branch-free so that the encoding loops vectorise, and
// accurate to about 1e-7 relative, far below one 16-bit code value.
#include <bit>
#include <cstdint>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

#if defined(__x86_64__) && defined(__GNUC__)
// The same three, eight lanes at a time: each lane takes the scalar form's operations in its
// order (max and min take their second operand for NaN, as the selects above do), so every lane
// equals the scalar result to the bit. The array forms take n independent vectors through each
// step together: the long dependency chains (a division, then a polynomial) of several vectors
// then overlap in the core's scheduler instead of filling it with one chain's waiting steps.
template <int n>
ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void fastLog2(__m256 (&x)[n]) noexcept {
    const __m256 one = _mm256_set1_ps(1.0f);
    __m256 s[n], s2[n], p[n], e[n];
    for (int k = 0; k < n; ++k) {
        const __m256i bits = _mm256_castps_si256(_mm256_max_ps(x[k], _mm256_set1_ps(1.17549435e-38f)));
        const __m256i ek = _mm256_srai_epi32(_mm256_sub_epi32(bits, _mm256_set1_epi32(0x3f3504f3)), 23);
        const __m256 m = _mm256_castsi256_ps(_mm256_sub_epi32(bits, _mm256_slli_epi32(ek, 23)));
        e[k] = _mm256_cvtepi32_ps(ek);
        s[k] = _mm256_div_ps(_mm256_sub_ps(m, one), _mm256_add_ps(m, one));
    }
    for (int k = 0; k < n; ++k) s2[k] = _mm256_mul_ps(s[k], s[k]);
    for (int k = 0; k < n; ++k)
        p[k] = _mm256_add_ps(_mm256_set1_ps(0.285714286f), _mm256_mul_ps(s2[k], _mm256_set1_ps(0.222222222f)));
    for (int k = 0; k < n; ++k) p[k] = _mm256_add_ps(_mm256_set1_ps(0.4f), _mm256_mul_ps(s2[k], p[k]));
    for (int k = 0; k < n; ++k) p[k] = _mm256_add_ps(_mm256_set1_ps(0.666666667f), _mm256_mul_ps(s2[k], p[k]));
    for (int k = 0; k < n; ++k) p[k] = _mm256_add_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(s2[k], p[k]));
    for (int k = 0; k < n; ++k)
        x[k] = _mm256_add_ps(e[k], _mm256_mul_ps(_mm256_mul_ps(s[k], p[k]), _mm256_set1_ps(1.44269504f)));
}

template <int n>
ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void fastExp2(__m256 (&x)[n]) noexcept {
    __m256i k[n];
    __m256 f[n], p[n];
    for (int i = 0; i < n; ++i) {
        const __m256 v = _mm256_max_ps(_mm256_min_ps(x[i], _mm256_set1_ps(127.0f)), _mm256_set1_ps(-126.0f));
        k[i] = _mm256_sub_epi32(_mm256_cvttps_epi32(_mm256_add_ps(v, _mm256_set1_ps(126.5f))), _mm256_set1_epi32(126));
        f[i] = _mm256_sub_ps(v, _mm256_cvtepi32_ps(k[i]));
    }
    for (int i = 0; i < n; ++i)
        p[i] = _mm256_add_ps(_mm256_set1_ps(0.000154035304f), _mm256_mul_ps(f[i], _mm256_set1_ps(0.0000152527338f)));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(0.00133335581f), _mm256_mul_ps(f[i], p[i]));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(0.00961812911f), _mm256_mul_ps(f[i], p[i]));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(0.0555041087f), _mm256_mul_ps(f[i], p[i]));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(0.240226507f), _mm256_mul_ps(f[i], p[i]));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(0.693147181f), _mm256_mul_ps(f[i], p[i]));
    for (int i = 0; i < n; ++i) p[i] = _mm256_add_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(f[i], p[i]));
    // n is k exactly, so k gives the scale.
    for (int i = 0; i < n; ++i)
        x[i] = _mm256_mul_ps(p[i], _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_add_epi32(k[i], _mm256_set1_epi32(127)), 23)));
}

template <int n>
ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void fastPow(__m256 (&x)[n], float y) noexcept {
    __m256 r[n];
    for (int k = 0; k < n; ++k) r[k] = x[k];
    fastLog2(r);
    for (int k = 0; k < n; ++k) r[k] = _mm256_mul_ps(_mm256_set1_ps(y), r[k]);
    fastExp2(r);
    for (int k = 0; k < n; ++k) x[k] = _mm256_and_ps(r[k], _mm256_cmp_ps(x[k], _mm256_setzero_ps(), _CMP_GT_OQ));
}

ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m256 fastLog2(__m256 x) noexcept {
    __m256 v[1] = {x};
    fastLog2(v);
    return v[0];
}

ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m256 fastExp2(__m256 x) noexcept {
    __m256 v[1] = {x};
    fastExp2(v);
    return v[0];
}

ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m256 fastPow(__m256 x, float y) noexcept {
    __m256 v[1] = {x};
    fastPow(v, y);
    return v[0];
}
#endif

} // namespace ArriRaw::render
