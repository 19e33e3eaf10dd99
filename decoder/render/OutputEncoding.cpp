/*
 * Turns demosaiced camera-native values into encoded samples of the caller's type. The constructor
 * reduces the source format and settings to a working matrix, a transfer and two store functions;
 * the renderer applies the matrix itself and then passes linear rows to encodeAndStore. That call
 * goes through a function pointer to encodeRows, which overwrites the rows, and on to storeRows,
 * which converts and places them. The baseline and AVX2 variants share the encodeRows body, and
 * the constructor picks between them once. Encoding changes no member, so several threads can use
 * one object.
 */
#include "render/OutputEncoding.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "render/CpuDispatch.h"
#include "render/FastMath.h"

namespace ArriRaw::render {
namespace {

// Native to AWG for samples divided by the white level. The 3x3 part has no unit and stays as it
// is; only the offsets at 3, 7 and 11 are scaled, so an offset of 40.95 with a white level of 4095
// becomes 0.01.
Matrix34 nativeToAwgNormalised(const SourceFormat& source) {
    Matrix34 m{};
    if (source.hasColorMatrix) {
        // The offset column is in stored units, like the samples.
        for (int i = 0; i < 12; ++i) m[i] = source.colorMatrix[i];
        const double full = source.whiteLevel;
        for (int r = 0; r < 3; ++r) m[r * 4 + 3] /= full;
    } else {
        m = fallbackNativeToAwg(source.whiteBalanceKelvin);
    }
    return m;
}

// Three equal rows give R = G = B, so a monochrome output still runs through the three-channel
// path.
Matrix3 rowsOf(const std::array<double, 3>& w) {
    return {w[0], w[1], w[2], w[0], w[1], w[2], w[0], w[1], w[2]};
}

constexpr float knee = 0.7f;

ARRIRAW_FORCE_INLINE float shoulder(float x) noexcept {
    // Linear below the knee, then 1 - (1 - knee) e^(-(x - knee) / (1 - knee)): same value and
    // slope at the knee, approaching 1 without reaching it.
    const float over = (x - knee) * (1.0f / (1.0f - knee));
    // 1.44269504 is log2(e), which turns the base-2 exponential into e^. For x = 1, over is 1 and
    // the result is 1 - 0.3 * 0.368 = 0.89.
    const float rolled = 1.0f - (1.0f - knee) * fastExp2(-over * 1.44269504f);
    // The roll-off is computed for values below the knee too and dropped here, which leaves a
    // select instead of a branch in the row loops.
    return x > knee ? rolled : x;
}

// alpha and beta set the power piece and the point where the linear piece ends. With alpha 1.099,
// an input of 0.18 gives 1.099 * 0.462 - 0.099 = 0.409. Negative values take the linear piece and
// keep their sign: -0.01 gives -0.045.
ARRIRAW_FORCE_INLINE void rec709Row(float* v, int n, float alpha, float beta) noexcept {
    for (int i = 0; i < n; ++i) {
        const float l = shoulder(v[i]);
        const float curved = alpha * fastPow(l, 0.45f) - (alpha - 1.0f);
        v[i] = l < beta ? 4.5f * l : curved;
    }
}

ARRIRAW_FORCE_INLINE void gammaRow(float* v, int n) noexcept {
    for (int i = 0; i < n; ++i) v[i] = fastPow(shoulder(v[i]), 1.0f / 2.6f);
}

// Clamping comes before the cast because converting an out-of-range float to an integer is
// undefined. Adding 0.5 makes the truncation round: 0.5 becomes 32768, and 1.0 becomes 65535.5,
// which truncates to 65535.
ARRIRAW_FORCE_INLINE void storeRow(const float* v, std::uint16_t* out, int count) noexcept {
    for (int i = 0; i < count; ++i) {
        float x = v[i] > 0.0f ? v[i] : 0.0f;  // NaN -> 0
        x = x < 1.0f ? x : 1.0f;
        out[i] = static_cast<std::uint16_t>(x * 65535.0f + 0.5f);
    }
}

ARRIRAW_FORCE_INLINE void storeRow(const float* v, half* out, int count) noexcept {
    for (int i = 0; i < count; ++i) {
        float x = v[i];
        // False only for NaN. It has to be replaced before std::clamp, whose comparisons would let
        // it through.
        x = x == x ? x : 0.0f;
        // 65504 is the largest finite half, so infinities end up there as well. Negative values
        // are kept, unlike in the 16-bit store.
        x = std::clamp(x, -65504.0f, 65504.0f);
        out[i] = half(x);
    }
}

// Stores three rows through `store` (a contiguous row store), pixel i at out[c][i * step]. A
// strided layout goes through small contiguous chunks, so every layout gets the same conversion
// bit for bit, and then one pass writes the three channels of each pixel together (for
// interleaved RGB, one sequential run of memory).
template <class T, class Store>
ARRIRAW_FORCE_INLINE void storeRows(Store store, const float* r, const float* g, const float* b, T* const out[3],
                                    int count, int step) noexcept {
    if (step == 1) {
        store(r, out[0], count);
        store(g, out[1], count);
        store(b, out[2], count);
        return;
    }
    constexpr int chunkSize = 64;
    T cr[chunkSize], cg[chunkSize], cb[chunkSize];
    for (int i = 0; i < count; i += chunkSize) {
        const int n = std::min(chunkSize, count - i);
        store(r + i, cr, n);
        store(g + i, cg, n);
        store(b + i, cb, n);
        // Offsets are widened before multiplying. With step 3 the second chunk starts at pixel 64,
        // sample 192; with count 100 it holds the remaining 36 pixels.
        const std::ptrdiff_t at = std::ptrdiff_t(i) * step;
        T *o0 = out[0] + at, *o1 = out[1] + at, *o2 = out[2] + at;
        for (int k = 0; k < n; ++k) {
            o0[std::ptrdiff_t(k) * step] = cr[k];
            o1[std::ptrdiff_t(k) * step] = cg[k];
            o2[std::ptrdiff_t(k) * step] = cb[k];
        }
    }
}

} // namespace

// Works in place. logC_ is dereferenced without a test, which holds because the constructor fills
// it for exactly the two transfers that use it.
ARRIRAW_FORCE_INLINE void OutputEncoding::encodeRows(float* r, float* g, float* b, int n) const noexcept {
    switch (transfer_) {
        case Transfer::Linear: return;
        case Transfer::LogC:
            logC_->encodeRow(r, r, n);
            logC_->encodeRow(g, g, n);
            logC_->encodeRow(b, b, n);
            return;
        case Transfer::LogCFilm:
            logC_->encodeRow(r, r, n);
            logC_->encodeRow(g, g, n);
            logC_->encodeRow(b, b, n);
            // The film matrix acts on LogC values, so it has to follow the curve. R, G and B are
            // copied first because each output overwrites an input the next ones need.
            for (int i = 0; i < n; ++i) {
                const float R = r[i], G = g[i], B = b[i];
                r[i] = film_[0] * R + film_[1] * G + film_[2] * B;
                g[i] = film_[3] * R + film_[4] * G + film_[5] * B;
                b[i] = film_[6] * R + film_[7] * G + film_[8] * B;
            }
            return;
        case Transfer::Rec709:
            for (float* p : {r, g, b}) rec709Row(p, n, 1.099f, 0.018f);
            return;
        case Transfer::Rec2020:
            // The unrounded pair at which the two pieces of the curve meet: 4.5 * 0.018054 =
            // 0.0812 on both sides.
            for (float* p : {r, g, b}) rec709Row(p, n, 1.09929682680944f, 0.018053968510807f);
            return;
        case Transfer::Gamma26:
            for (float* p : {r, g, b}) gammaRow(p, n);
            return;
    }
}

namespace {

// The encoding and the store, compiled for the baseline and for AVX2.
template <class T>
void encodeStoreBaseline(const OutputEncoding& e, float* r, float* g, float* b, int n, T* const out[3],
                         int step) noexcept {
    // Encoding has to finish first: the store reads the same rows, which no longer hold linear
    // values afterwards.
    e.encodeRows(r, g, b, n);
    storeRows([](const float* v, T* o, int count) { storeRow(v, o, count); }, r, g, b, out, n, step);
}

#if defined(__x86_64__) && defined(__GNUC__)
// Half stores by the F16C instruction: the same round-to-nearest-even as Imath's conversion
// (checked bit for bit over 2^28 float patterns), eight at a time.
ARRIRAW_TARGET_AVX2 void storeRowF16c(const float* v, half* out, int count) noexcept {
    const __m256 lo = _mm256_set1_ps(-65504.0f), hi = _mm256_set1_ps(65504.0f);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256 x = _mm256_loadu_ps(v + i);
        // Must come before the clamp: max returns its second operand for NaN, which would store
        // -65504 instead of 0.
        x = _mm256_and_ps(x, _mm256_cmp_ps(x, x, _CMP_ORD_Q));  // NaN -> 0
        x = _mm256_min_ps(_mm256_max_ps(x, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_cvtps_ph(x, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    }
    // The scalar store finishes the last 0 to 7 values; a count of 20 leaves 4.
    storeRow(v + i, out + i, count - i);
}

// 16-bit codes sixteen at a time: the same clamps (max and min take their second operand for
// NaN and ties, as the selects above do), scaling and truncation as storeRow, in fewer
// instructions than the compiler's vectorisation of it.
ARRIRAW_TARGET_AVX2 void storeRowCodesAvx2(const float* v, std::uint16_t* out, int count) noexcept {
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 scale = _mm256_set1_ps(65535.0f), rounding = _mm256_set1_ps(0.5f);
    const auto codes = [&](const float* p) ARRIRAW_TARGET_AVX2 {
        const __m256 x = _mm256_min_ps(_mm256_max_ps(_mm256_loadu_ps(p), zero), one);
        return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(x, scale), rounding));
    };
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m256i packed = _mm256_packus_epi32(codes(v + i), codes(v + i + 8));  // per 128-bit lane
        // The pack leaves the quarters as a0-3, b0-3, a4-7, b4-7. 0xd8 picks them in the order 0,
        // 2, 1, 3, which puts the sixteen codes back in pixel order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xd8));
    }
    storeRow(v + i, out + i, count - i);
}
#endif

// Picks the vector store by sample type at compile time. Other types, and builds without the
// intrinsics, fall through to the scalar storeRow.
template <class T>
ARRIRAW_TARGET_AVX2 void storeRowAvx2(const float* v, T* out, int count) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    if constexpr (std::is_same_v<T, half>) {
        storeRowF16c(v, out, count);
        return;
    } else if constexpr (std::is_same_v<T, std::uint16_t>) {
        storeRowCodesAvx2(v, out, count);
        return;
    }
#endif
    storeRow(v, out, count);
}

// Same signature as encodeStoreBaseline, so either fits the member pointers. The lambda carries
// the target attribute itself because its body is a separate function.
template <class T>
ARRIRAW_TARGET_AVX2 void encodeStoreAvx2(const OutputEncoding& e, float* r, float* g, float* b, int n,
                                         T* const out[3], int step) noexcept {
    e.encodeRows(r, g, b, n);
    storeRows([](const float* v, T* o, int count) ARRIRAW_TARGET_AVX2 { storeRowAvx2(v, o, count); }, r, g, b, out, n,
              step);
}

} // namespace

float videoShoulder(float x) noexcept {
    return shoulder(x);
}

OutputEncoding::OutputEncoding(const SourceFormat& source, const RenderSettings& settings) {
    const double full = source.whiteLevel;
    // At EI 800 the factor is 0.18 * 800 / 4 = 36, so a normalised signal of 0.005 lands on 0.18.
    // Doubling the index doubles the factor.
    const double exposure = 0.18 * settings.exposureIndex / 4.0;  // normalised signal -> scene exposure
    const Matrix34 awg = nativeToAwgNormalised(source);
    const Matrix34 sceneAwg = scaled(awg, exposure);
    const LogC3Curve curve(settings.exposureIndex);
    switch (static_cast<ColorSpace>(settings.colorSpace)) {
        case LogC_CameraNative:
            // The identity leaves out the AWG matrix, so the log curve is applied to camera-native
            // channels.
            working_ = scaled(toMatrix34(identity3), exposure);
            transfer_ = Transfer::LogC;
            break;
        case SceneLinear_Aces:
            working_ = multiply(awgToAp0, sceneAwg);
            transfer_ = Transfer::Linear;
            break;
        case LogC_Film:
            // Same matrix as wide-gamut LogC; the film matrix follows the curve in encodeRows.
            working_ = sceneAwg;
            transfer_ = Transfer::LogCFilm;
            break;
        case LogC_Monochrome:
            working_ = multiply(rowsOf(awgLuminance), sceneAwg);
            transfer_ = Transfer::LogC;
            break;
        case SceneLinear_WideGamut:
            // Demosaiced values are (code - black) / full, so a full-scale sample at unit gain
            // reaches only 4079 / 4095 with levels 16 and 4095. This factor brings it to 1. The
            // exposure index plays no part here.
            working_ = scaled(awg, full / (full - source.blackLevel));
            transfer_ = Transfer::Linear;
            break;
        case SceneLinear_CameraNative:
            working_ = scaled(toMatrix34(identity3), full / (full - source.blackLevel));
            transfer_ = Transfer::Linear;
            break;
        case Video_ITU709:
            working_ = multiply(awgToRec709, sceneAwg);
            transfer_ = Transfer::Rec709;
            break;
        case Video_P3:
            working_ = multiply(awgToP3Dci, sceneAwg);
            transfer_ = Transfer::Rec709;
            break;
        case Video_Monochrome:
            working_ = multiply(rowsOf(awgLuminance), sceneAwg);
            transfer_ = Transfer::Rec709;
            break;
        case Video_ITU2020:
            working_ = multiply(awgToRec2020, sceneAwg);
            transfer_ = Transfer::Rec2020;
            break;
        case Video_DCI_D60:
            working_ = multiply(awgToP3D60, sceneAwg);
            transfer_ = Transfer::Gamma26;
            break;
        case Video_DCI_D65:
            working_ = multiply(awgToP3D65, sceneAwg);
            transfer_ = Transfer::Gamma26;
            break;
        case LogC_WideGamut:
        // A number without a case of its own renders as wide-gamut LogC.
        default:
            working_ = sceneAwg;
            transfer_ = Transfer::LogC;
            break;
    }
    if (transfer_ == Transfer::LogC || transfer_ == Transfer::LogCFilm) logC_.emplace(curve);
    for (int i = 0; i < 9; ++i) film_[i] = static_cast<float>(logCFilm[i]);
    // Tested once per object, so a row costs one indirect call and no CPU check.
    const bool avx2 = cpuHasAvx2();
    store16_ = avx2 ? encodeStoreAvx2<std::uint16_t> : encodeStoreBaseline<std::uint16_t>;
    storeHalf_ = avx2 ? encodeStoreAvx2<half> : encodeStoreBaseline<half>;
}

} // namespace ArriRaw::render
