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

} // namespace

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
            for (float* p : {r, g, b}) rec709Row(p, n, 1.09929682680944f, 0.018053968510807f);
            return;
        case Transfer::Gamma26:
            for (float* p : {r, g, b}) gammaRow(p, n);
            return;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {

// Byte shuffles that take eight R, G and B samples to the three registers of R G B R G B...
struct RgbShuffles {
    alignas(16) std::int8_t mask[3][3][16];  // [output register][channel]
};
constexpr RgbShuffles rgbShuffles() {
    RgbShuffles s{};
    for (int o = 0; o < 3; ++o)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 8; ++k) {
                const int q = 8 * o + k;  // sample q of the run is channel q % 3 of pixel q / 3
                const bool mine = q % 3 == c;
                s.mask[o][c][2 * k] = mine ? std::int8_t(2 * (q / 3)) : std::int8_t(-1);
                s.mask[o][c][2 * k + 1] = mine ? std::int8_t(2 * (q / 3) + 1) : std::int8_t(-1);
            }
    return s;
}
constexpr RgbShuffles rgbShuffle = rgbShuffles();

} // namespace
#endif

// The kernels: one pass over a block's rows that applies the matrix (for camera-native input),
// encodes and stores the three channels of each pixel together. The baseline kernel is the
// scalar reference: it runs the matrix, the encoding and the store over chunks of a row in
// turn; the AVX2 kernels do all of it sixteen pixels at a time in registers, lane for lane the
// same operations, so both give the same samples to the bit.
struct EncodeKernels {
    using Block = OutputEncoding::Block;
    static constexpr int chunk = 64;

    template <class T>
    static T* outputRow(const OutputPlanes<T>& out, int c, int y, int x) noexcept {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(out.plane[c]) + std::size_t(y) * out.strideBytes) +
               std::size_t(x) * out.pixelStep;
    }

    // Row j of the block: where its three input planes' samples are and where they go.
    template <class T>
    ARRIRAW_FORCE_INLINE static void blockRow(const Block& block, const OutputPlanes<T>& out, int j, const float* in[3],
                                              T* row[3]) noexcept {
        for (int c = 0; c < 3; ++c) {
            in[c] = block.planes[c] + j * block.stride;
            row[c] = outputRow(out, c, block.y + j, block.x);
        }
    }

    ARRIRAW_FORCE_INLINE static void matrixRows(const float* m, const float* r, const float* g, const float* b, float* R,
                                                float* G, float* B, std::size_t n) noexcept {
        for (std::size_t i = 0; i < n; ++i) {
            const float x = r[i], y = g[i], z = b[i];
            R[i] = m[0] * x + m[1] * y + m[2] * z + m[3];
            G[i] = m[4] * x + m[5] * y + m[6] * z + m[7];
            B[i] = m[8] * x + m[9] * y + m[10] * z + m[11];
        }
    }

    static void applyMatrixBaseline(const OutputEncoding& e, float* r, float* g, float* b, std::size_t n) noexcept {
        matrixRows(e.matrix_, r, g, b, r, g, b, n);
    }

    template <class T, StoreInput input>
    static void encodeStoreBaseline(const OutputEncoding& e, const Block& block, const OutputPlanes<T>& out) noexcept {
        const std::ptrdiff_t step = out.pixelStep;
        float v[3][chunk];
        T samples[3][chunk];
        for (int j = 0; j < block.height; ++j) {
            const float* in[3];
            T* row[3];
            blockRow(block, out, j, in, row);
            for (int i = 0; i < block.width; i += chunk) {
                const int n = std::min(chunk, block.width - i);
                if constexpr (input == StoreInput::CameraNative)
                    matrixRows(e.matrix_, in[0] + i, in[1] + i, in[2] + i, v[0], v[1], v[2], std::size_t(n));
                else
                    for (int c = 0; c < 3; ++c) std::copy_n(in[c] + i, n, v[c]);
                e.encodeRows(v[0], v[1], v[2], n);
                for (int c = 0; c < 3; ++c) storeRow(v[c], samples[c], n);
                for (int k = 0; k < n; ++k)
                    for (int c = 0; c < 3; ++c) row[c][(i + k) * step] = samples[c][k];
            }
        }
    }

#if defined(__x86_64__) && defined(__GNUC__)
    static ARRIRAW_TARGET_AVX2 void applyMatrixAvx2(const OutputEncoding& e, float* r, float* g, float* b,
                                                    std::size_t n) noexcept {
        matrixRows(e.matrix_, r, g, b, r, g, b, n);
    }

    // Where a block's samples go: three planes of step 1, one interleaved R, G, B buffer, or
    // any other step.
    enum class Layout { Planar, Rgb, Strided };

    // The frame's constants, broadcast once per block.
    struct Lanes {
        __m256 m[12];
        __m256 film[9];
        LogC3Encoder::Lanes logC;
    };

    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 Lanes lanes(const OutputEncoding& e) noexcept {
        Lanes l{};
        for (int i = 0; i < 12; ++i) l.m[i] = _mm256_set1_ps(e.matrix_[i]);
        for (int i = 0; i < 9; ++i) l.film[i] = _mm256_set1_ps(e.film_[i]);
        if (e.logC_) l.logC = e.logC_->lanes();
        return l;
    }

    // m[k] x + m[k + 1] y + m[k + 2] z (+ m[k + 3]), added left to right as the scalar code does.
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m256 dot(const __m256* m, __m256 x, __m256 y, __m256 z) noexcept {
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m[0], x), _mm256_mul_ps(m[1], y)), _mm256_mul_ps(m[2], z));
    }

    // The array forms below take n independent vectors through each step together (see
    // fastLog2), lane for lane the scalar operations.
    template <int n>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void shoulder(__m256 (&x)[n]) noexcept {
        const __m256 k = _mm256_set1_ps(knee);
        __m256 above[n], decay[n];
        __m256 any = _mm256_setzero_ps();
        for (int i = 0; i < n; ++i) {
            above[i] = _mm256_cmp_ps(x[i], k, _CMP_GT_OQ);
            any = _mm256_or_ps(any, above[i]);
        }
        if (_mm256_testz_ps(any, any)) return;  // the usual case: no lane reaches the knee
        for (int i = 0; i < n; ++i) {
            const __m256 over = _mm256_mul_ps(_mm256_sub_ps(x[i], k), _mm256_set1_ps(1.0f / (1.0f - knee)));
            decay[i] = _mm256_mul_ps(_mm256_xor_ps(over, _mm256_set1_ps(-0.0f)), _mm256_set1_ps(1.44269504f));
        }
        fastExp2(decay);
        for (int i = 0; i < n; ++i) {
            const __m256 rolled = _mm256_sub_ps(_mm256_set1_ps(1.0f), _mm256_mul_ps(_mm256_set1_ps(1.0f - knee), decay[i]));
            x[i] = _mm256_blendv_ps(x[i], rolled, above[i]);
        }
    }

    template <int n>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void rec709(__m256 (&v)[n], float alpha, float beta) noexcept {
        shoulder(v);
        __m256 p[n];
        for (int k = 0; k < n; ++k) p[k] = v[k];
        fastPow(p, 0.45f);
        for (int k = 0; k < n; ++k) {
            const __m256 curved = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(alpha), p[k]), _mm256_set1_ps(alpha - 1.0f));
            v[k] = _mm256_blendv_ps(curved, _mm256_mul_ps(_mm256_set1_ps(4.5f), v[k]),
                                    _mm256_cmp_ps(v[k], _mm256_set1_ps(beta), _CMP_LT_OQ));
        }
    }

    // n / 3 groups of eight pixels (v[3 g + c]: channel c of group g) through the matrix (for
    // camera-native input) and the transfer, in place.
    template <Transfer transfer, StoreInput input, bool spline, int n>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void encodeGroups(const Lanes& l, __m256 (&v)[n]) noexcept {
        if constexpr (input == StoreInput::CameraNative)
            for (int g = 0; g < n; g += 3) {
                const __m256 x = v[g], y = v[g + 1], z = v[g + 2];
                for (int c = 0; c < 3; ++c) v[g + c] = _mm256_add_ps(dot(l.m + 4 * c, x, y, z), l.m[4 * c + 3]);
            }
        if constexpr (transfer == Transfer::LogC || transfer == Transfer::LogCFilm)
            LogC3Encoder::encode<spline>(l.logC, v);
        if constexpr (transfer == Transfer::LogCFilm)
            for (int g = 0; g < n; g += 3) {
                const __m256 x = v[g], y = v[g + 1], z = v[g + 2];
                for (int c = 0; c < 3; ++c) v[g + c] = dot(l.film + 3 * c, x, y, z);
            }
        if constexpr (transfer == Transfer::Rec709) rec709(v, 1.099f, 0.018f);
        if constexpr (transfer == Transfer::Rec2020) rec709(v, 1.09929682680944f, 0.018053968510807f);
        if constexpr (transfer == Transfer::Gamma26) {
            shoulder(v);
            fastPow(v, 1.0f / 2.6f);
        }
    }

    // Eight samples of storeRow's kind. 16-bit: the same clamps, scaling and truncation. Half:
    // the F16C conversion rounds to nearest even as Imath's does (checked bit for bit over 2^28
    // float patterns).
    template <class T>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m128i samples8(__m256 v) noexcept {
        if constexpr (std::is_same_v<T, half>) {
            v = _mm256_and_ps(v, _mm256_cmp_ps(v, v, _CMP_ORD_Q));  // NaN -> 0
            v = _mm256_min_ps(_mm256_max_ps(v, _mm256_set1_ps(-65504.0f)), _mm256_set1_ps(65504.0f));
            return _mm256_cvtps_ph(v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        } else {
            const __m256i codes = codes16(v);
            return _mm_packus_epi32(_mm256_castsi256_si128(codes), _mm256_extracti128_si256(codes, 1));
        }
    }

    // The 16-bit codes of eight values, one a 32-bit lane.
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 __m256i codes16(__m256 v) noexcept {
        v = _mm256_min_ps(_mm256_max_ps(v, _mm256_setzero_ps()), _mm256_set1_ps(1.0f));
        return _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(v, _mm256_set1_ps(65535.0f)), _mm256_set1_ps(0.5f)));
    }

    template <Layout layout, class T>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void store8(T* const row[3], int i, std::ptrdiff_t step,
                                                                const __m128i s[3]) noexcept {
        if constexpr (layout == Layout::Planar) {
            for (int c = 0; c < 3; ++c) _mm_storeu_si128(reinterpret_cast<__m128i*>(row[c] + i), s[c]);
        } else if constexpr (layout == Layout::Rgb) {
            for (int o = 0; o < 3; ++o) {
                __m128i run = _mm_setzero_si128();
                for (int c = 0; c < 3; ++c)
                    run = _mm_or_si128(run, _mm_shuffle_epi8(s[c], _mm_load_si128(reinterpret_cast<const __m128i*>(
                                                                     rgbShuffle.mask[o][c]))));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row[0] + 3 * std::ptrdiff_t(i) + 8 * o), run);
            }
        } else {
            storeFirst(row, i, 8, step, s);
        }
    }

    // The first n samples of s, pixel i + k at row[c][(i + k) * step].
    template <class T>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void storeFirst(T* const row[3], int i, int n, std::ptrdiff_t step,
                                                                    const __m128i s[3]) noexcept {
        alignas(16) T lanes[3][8];
        for (int c = 0; c < 3; ++c) _mm_store_si128(reinterpret_cast<__m128i*>(lanes[c]), s[c]);
        for (int k = 0; k < n; ++k)
            for (int c = 0; c < 3; ++c) row[c][(i + k) * step] = lanes[c][k];
    }

    // The 64-byte lines of a planar 16-bit row that its runs of sixteen fill whole, [lo, hi) by
    // address: stores there may go around the cache. Empty unless the row starts on 16 bytes.
    struct StreamSpan {
        std::uintptr_t lo = 0, hi = 0;
    };
    template <class T>
    static StreamSpan streamSpan(const T* row, int runPixels) noexcept {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(row);
        if (at % 16 != 0) return {};
        const std::uintptr_t lo = (at + 63) / 64 * 64, hi = (at + std::uintptr_t(runPixels) * sizeof(T)) / 64 * 64;
        return lo < hi ? StreamSpan{lo, hi} : StreamSpan{};
    }

    // `groups` runs of eight pixels from pixel i of row j on.
    template <int groups, Transfer transfer, class T, StoreInput input, Layout layout, bool spline, bool stream = false>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void encodeRun(const Lanes& l, const float* const in[3],
                                                                   T* const row[3], int i, std::ptrdiff_t step,
                                                                   const StreamSpan* spans = nullptr) noexcept {
        __m256 v[3 * groups];
        for (int g = 0; g < groups; ++g)
            for (int c = 0; c < 3; ++c) v[3 * g + c] = _mm256_loadu_ps(in[c] + i + 8 * g);
        encodeGroups<transfer, input, spline>(l, v);
        if constexpr (groups == 2 && layout == Layout::Planar && std::is_same_v<T, std::uint16_t>) {
            // Sixteen codes of a plane packed in one step; the pack works within 128-bit halves,
            // so one permute puts them in order.
            for (int c = 0; c < 3; ++c) {
                const __m256i packed = _mm256_packus_epi32(codes16(v[c]), codes16(v[3 + c]));
                const __m256i codes = _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
                __m256i* to = reinterpret_cast<__m256i*>(row[c] + i);
                if constexpr (stream) {
                    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(to);
                    if (at + 32 > spans[c].lo && at < spans[c].hi) {
                        if (at % 32 == 0) {
                            _mm256_stream_si256(to, codes);
                        } else {
                            // A row on 16 bytes: each half in a line of the span goes around the cache.
                            __m128i* half0 = reinterpret_cast<__m128i*>(to);
                            const __m128i low = _mm256_castsi256_si128(codes), high = _mm256_extracti128_si256(codes, 1);
                            if (at >= spans[c].lo) _mm_stream_si128(half0, low);
                            else _mm_storeu_si128(half0, low);
                            if (at + 16 < spans[c].hi) _mm_stream_si128(half0 + 1, high);
                            else _mm_storeu_si128(half0 + 1, high);
                        }
                        continue;
                    }
                }
                _mm256_storeu_si256(to, codes);
            }
            return;
        }
        for (int g = 0; g < groups; ++g) {
            __m128i s[3];
            for (int c = 0; c < 3; ++c) s[c] = samples8<T>(v[3 * g + c]);
            store8<layout>(row, i + 8 * g, step, s);
        }
    }

    // Pixels go through the transfer two runs of eight at a time (six vectors in flight
    // together), then one run, then the row's last pixels padded to eight.
    template <Transfer transfer, class T, StoreInput input, Layout layout, bool spline, bool stream = false>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void encodeBlock(const Lanes& l, const Block& block,
                                                                     const OutputPlanes<T>& out) noexcept {
        const std::ptrdiff_t step = out.pixelStep;
        const int width = block.width;
        for (int j = 0; j < block.height; ++j) {
            const float* in[3];
            T* row[3];
            blockRow(block, out, j, in, row);
            StreamSpan spans[3];
            if constexpr (stream)
                for (int c = 0; c < 3; ++c) spans[c] = streamSpan(row[c], width / 16 * 16);
            int i = 0;
            for (; i + 16 <= width; i += 16)
                encodeRun<2, transfer, T, input, layout, spline, stream>(l, in, row, i, step, spans);
            for (; i + 8 <= width; i += 8) encodeRun<1, transfer, T, input, layout, spline>(l, in, row, i, step);
            if (i == width) continue;
            const int n = width - i;
            alignas(32) float tail[3][8] = {};
            for (int c = 0; c < 3; ++c) std::copy_n(in[c] + i, n, tail[c]);
            __m256 v[3];
            for (int c = 0; c < 3; ++c) v[c] = _mm256_load_ps(tail[c]);
            encodeGroups<transfer, input, spline>(l, v);
            __m128i s[3];
            for (int c = 0; c < 3; ++c) s[c] = samples8<T>(v[c]);
            storeFirst(row, i, n, step, s);
        }
        if constexpr (stream) _mm_sfence();  // the streamed lines reach memory before the frame is done
    }

    // LogC with and without its highlight spline: the choice made once per block.
    // Streaming stores only for planar 16-bit rows (the layout of a viewer's planes).
    template <Transfer transfer, class T, StoreInput input, Layout layout, bool stream>
    static ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 void encodeLayout(const Lanes& l, const Block& block,
                                                                      const OutputPlanes<T>& out) noexcept {
        constexpr bool streams = stream && layout == Layout::Planar && std::is_same_v<T, std::uint16_t>;
        if constexpr (transfer == Transfer::LogC || transfer == Transfer::LogCFilm)
            if (l.logC.spline) return encodeBlock<transfer, T, input, layout, true, streams>(l, block, out);
        encodeBlock<transfer, T, input, layout, false, streams>(l, block, out);
    }

    template <Transfer transfer, class T, StoreInput input, bool stream = false>
    static ARRIRAW_TARGET_AVX2 void encodeStoreAvx2(const OutputEncoding& e, const Block& block,
                                                    const OutputPlanes<T>& out) noexcept {
        const Lanes l = lanes(e);
        if (out.pixelStep == 1)
            encodeLayout<transfer, T, input, Layout::Planar, stream>(l, block, out);
        else if (out.pixelStep == 3 && out.plane[1] == out.plane[0] + 1 && out.plane[2] == out.plane[0] + 2)
            encodeLayout<transfer, T, input, Layout::Rgb, false>(l, block, out);
        else
            encodeLayout<transfer, T, input, Layout::Strided, false>(l, block, out);
    }

    template <Transfer transfer>
    static void chooseAvx2(OutputEncoding& e) noexcept {
        e.applyMatrix_ = applyMatrixAvx2;
        e.store16_[int(StoreInput::CameraNative)] = encodeStoreAvx2<transfer, std::uint16_t, StoreInput::CameraNative>;
        e.store16_[int(StoreInput::Working)] = encodeStoreAvx2<transfer, std::uint16_t, StoreInput::Working>;
        e.stream16_[int(StoreInput::CameraNative)] =
            encodeStoreAvx2<transfer, std::uint16_t, StoreInput::CameraNative, true>;
        e.stream16_[int(StoreInput::Working)] = encodeStoreAvx2<transfer, std::uint16_t, StoreInput::Working, true>;
        e.storeHalf_[int(StoreInput::CameraNative)] = encodeStoreAvx2<transfer, half, StoreInput::CameraNative>;
        e.storeHalf_[int(StoreInput::Working)] = encodeStoreAvx2<transfer, half, StoreInput::Working>;
    }
#endif

    static void choose(OutputEncoding& e, bool avx2) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
        if (avx2) {
            switch (e.transfer_) {
                case Transfer::Linear: return chooseAvx2<Transfer::Linear>(e);
                case Transfer::LogC: return chooseAvx2<Transfer::LogC>(e);
                case Transfer::LogCFilm: return chooseAvx2<Transfer::LogCFilm>(e);
                case Transfer::Rec709: return chooseAvx2<Transfer::Rec709>(e);
                case Transfer::Rec2020: return chooseAvx2<Transfer::Rec2020>(e);
                case Transfer::Gamma26: return chooseAvx2<Transfer::Gamma26>(e);
            }
        }
#else
        (void)avx2;
#endif
        e.applyMatrix_ = applyMatrixBaseline;
        e.store16_[int(StoreInput::CameraNative)] = encodeStoreBaseline<std::uint16_t, StoreInput::CameraNative>;
        e.store16_[int(StoreInput::Working)] = encodeStoreBaseline<std::uint16_t, StoreInput::Working>;
        for (int i = 0; i < 2; ++i) e.stream16_[i] = e.store16_[i];
        e.storeHalf_[int(StoreInput::CameraNative)] = encodeStoreBaseline<half, StoreInput::CameraNative>;
        e.storeHalf_[int(StoreInput::Working)] = encodeStoreBaseline<half, StoreInput::Working>;
    }
};

float videoShoulder(float x) noexcept {
    return shoulder(x);
}

OutputEncoding::OutputEncoding(const SourceFormat& source, const RenderSettings& settings, bool referenceKernels) {
    const double full = source.whiteLevel;
    const double exposure = 0.18 * settings.exposureIndex / 4.0;  // normalised signal -> scene exposure
    const Matrix34 awg = nativeToAwgNormalised(source);
    const Matrix34 sceneAwg = scaled(awg, exposure);
    const LogC3Curve curve(settings.exposureIndex);
    switch (static_cast<ColorSpace>(settings.colorSpace)) {
        case LogC_CameraNative:
            working_ = scaled(toMatrix34(identity3), exposure);
            transfer_ = Transfer::LogC;
            break;
        case SceneLinear_Aces:
            working_ = multiply(awgToAp0, sceneAwg);
            transfer_ = Transfer::Linear;
            break;
        case LogC_Film:
            working_ = sceneAwg;
            transfer_ = Transfer::LogCFilm;
            break;
        case LogC_Monochrome:
            working_ = multiply(rowsOf(awgLuminance), sceneAwg);
            transfer_ = Transfer::LogC;
            break;
        case SceneLinear_WideGamut:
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
        default:
            working_ = sceneAwg;
            transfer_ = Transfer::LogC;
            break;
    }
    if (transfer_ == Transfer::LogC || transfer_ == Transfer::LogCFilm) logC_.emplace(curve);
    for (int i = 0; i < 9; ++i) film_[i] = static_cast<float>(logCFilm[i]);
    for (int i = 0; i < 12; ++i) matrix_[i] = static_cast<float>(working_[i]);
    EncodeKernels::choose(*this, !referenceKernels && cpuHasAvx2());
}

} // namespace ArriRaw::render
