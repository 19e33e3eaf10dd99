#pragma once
// The ALEXA LogC3 curve for one exposure index: its parameters, the scene-exposure encoder used
// for output (with the highlight spline from EI 1600 up) and the sensor-signal decoder used to
// linearise log-encoded raw data.
#include <array>

#include "render/CpuDispatch.h"
#include "render/FastMath.h"

namespace ArriRaw::render {

struct LogC3Curve {
    // Common constants.
    static constexpr double blackSignal = 16.0 / 4095.0;  // Sb
    static constexpr double cutPoint = 1.0 / 9.0;         // C

    // Per-EI quantities.
    double exposureIndex = 800;
    double graySignal = 0, gain = 0, offset = 0, blackOffset = 0;  // Sg, G, O, n0
    double linearSlope = 0, linearOffset = 0;                      // Ls, Lo

    // t = c log10(a x + b) + d above cut, e x + f below: the scene-exposure and the
    // normalised-sensor-signal forms.
    struct Form {
        double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, cut = 0;
        double encode(double x) const;
        double decode(double t) const;
    };
    Form scene, sensor;

    double maxCode = 0;  // the code at sensor clip (t_max); above 1 from EI 1600 up
    bool usesHighlightSpline = false;

    explicit LogC3Curve(double ei);

    // The decoder side's Hermite spline: file code in [0.8, 1] -> log value in [0.8, t_max].
    double splineForward(double t) const;
    // Its inverse, for log values in [0.8, t_max]; values above t_max give 1.
    double splineInverse(double logValue) const;
};

// Vectorisable encoder of scene exposure x to LogC3 at one EI, spline included.
class LogC3Encoder {
public:
    explicit LogC3Encoder(const LogC3Curve& curve);
    ARRIRAW_FORCE_INLINE void encodeRow(const float* x, float* t, int count) const noexcept {
        for (int i = 0; i < count; ++i) {
            const float v = x[i];
            const float logPart = c2_ * fastLog2(a_ * v + b_) + d_;
            const float linPart = e_ * v + f_;
            t[i] = v > cut_ ? logPart : linPart;
        }
        if (!spline_) return;
        for (int i = 0; i < count; ++i) {
            const float v = t[i];
            if (!(v > splineLo_)) continue;
            float pos = (v - splineLo_) / splineStep_;
            pos = pos < static_cast<float>(splineSize) ? pos : static_cast<float>(splineSize);
            const int j = static_cast<int>(pos);
            const float w = pos - static_cast<float>(j);
            t[i] = splineTable_[j] + w * (splineTable_[j + 1] - splineTable_[j]);
        }
    }
#if defined(__x86_64__) && defined(__GNUC__)
    // encodeRow's eight-lane twin, equal to it lane by lane: the constants broadcast once by
    // lanes(), then encode<lanes.spline>(lanes, v) for each eight values.
    struct Lanes {
        __m256 a, b, c2, d, e, f, cut, splineLo, splineStep;
        bool spline;
        const float* table;
    };
    ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 Lanes lanes() const noexcept {
        return {_mm256_set1_ps(a_),        _mm256_set1_ps(b_),          _mm256_set1_ps(c2_), _mm256_set1_ps(d_),
                _mm256_set1_ps(e_),        _mm256_set1_ps(f_),          _mm256_set1_ps(cut_), _mm256_set1_ps(splineLo_),
                _mm256_set1_ps(splineStep_), spline_, splineTable_.data()};
    }
    // n vectors at once, step by step together (see fastLog2).
    template <bool withSpline, int n>
    ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 static void encode(const Lanes& l, __m256 (&v)[n]) noexcept {
        __m256 t[n];
        for (int k = 0; k < n; ++k) t[k] = _mm256_add_ps(_mm256_mul_ps(l.a, v[k]), l.b);
        fastLog2(t);
        for (int k = 0; k < n; ++k) {
            const __m256 logPart = _mm256_add_ps(_mm256_mul_ps(l.c2, t[k]), l.d);
            const __m256 linPart = _mm256_add_ps(_mm256_mul_ps(l.e, v[k]), l.f);
            v[k] = _mm256_blendv_ps(linPart, logPart, _mm256_cmp_ps(v[k], l.cut, _CMP_GT_OQ));
        }
        if constexpr (withSpline) {
            __m256 inside[n];
            __m256 any = _mm256_setzero_ps();
            for (int k = 0; k < n; ++k) {
                inside[k] = _mm256_cmp_ps(v[k], l.splineLo, _CMP_GT_OQ);
                any = _mm256_or_ps(any, inside[k]);
            }
            if (_mm256_testz_ps(any, any)) return;
            for (int k = 0; k < n; ++k) v[k] = spline(l, v[k], inside[k]);
        }
    }
    template <bool withSpline>
    ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 static __m256 encode(const Lanes& l, __m256 v) noexcept {
        __m256 x[1] = {v};
        encode<withSpline>(l, x);
        return x[0];
    }
#endif
    float encode(float x) const noexcept {
        float t;
        encodeRow(&x, &t, 1);
        return t;
    }

private:
#if defined(__x86_64__) && defined(__GNUC__)
    // The table's interpolation for the lanes above its start (`inside`); the others keep t.
    ARRIRAW_FORCE_INLINE ARRIRAW_TARGET_AVX2 static __m256 spline(const Lanes& l, __m256 t, __m256 inside) noexcept {
        __m256 pos = _mm256_div_ps(_mm256_sub_ps(t, l.splineLo), l.splineStep);
        pos = _mm256_and_ps(_mm256_min_ps(pos, _mm256_set1_ps(static_cast<float>(splineSize))), inside);
        const __m256i j = _mm256_cvttps_epi32(pos);
        const __m256 w = _mm256_sub_ps(pos, _mm256_cvtepi32_ps(j));
        const __m256 at = _mm256_i32gather_ps(l.table, j, 4);
        const __m256 next = _mm256_i32gather_ps(l.table + 1, j, 4);
        return _mm256_blendv_ps(t, _mm256_add_ps(at, _mm256_mul_ps(w, _mm256_sub_ps(next, at))), inside);
    }
#endif
    float a_, b_, c2_, d_, e_, f_, cut_;
    bool spline_;
    float splineLo_, splineStep_;
    static constexpr int splineSize = 1024;
    std::array<float, splineSize + 2> splineTable_{};  // inverse spline samples over [0.8, t_max]
};

} // namespace ArriRaw::render
