/*
 * Derives a LogC3 curve's parameters from an exposure index and evaluates the curve both ways in
 * double precision. The constructor fills two forms, one over scene exposure and one over sensor
 * signal, plus the code reached at sensor clip. When that code exceeds 1, a spline maps log values
 * in [0.8, maxCode] into [0.8, 1], and the encoder samples it into a float table.
 */
#include "render/LogC3.h"

#include <algorithm>
#include <cmath>

namespace ArriRaw::render {

double LogC3Curve::Form::encode(double x) const {
    return x > cut ? c * std::log10(a * x + b) + d : e * x + f;
}

double LogC3Curve::Form::decode(double t) const {
    return t > e * cut + f ? (std::pow(10.0, (t - d) / c) - b) / a : (t - f) / e;
}

LogC3Curve::LogC3Curve(double ei) : exposureIndex(ei) {
    const double sg0 = 0.01, g0 = (500.0 / 1023.0) * 0.525, o0 = 400.0 / 1023.0;
    const double c = cutPoint;
    linearSlope = 1.0 / (c * std::log(10.0));
    // The linear part is the tangent of log10 at c, so both branches meet at the cut with equal
    // value and slope.
    linearOffset = std::log10(c) - linearSlope * c;
    const double ls = linearSlope, lo = linearOffset;
    const double g = ei / 400.0;
    graySignal = sg0 / g;
    gain = g0 * (1.0 + std::log2(g) * (0.89 - 1.0) / 3.0);
    offset = o0;
    // Black offset and offset depend on each other, so they are refined in turn. Offset comes
    // last, which makes scene exposure 0.18 encode to 400/1023 up to rounding, while zero exposure
    // only approaches 95/1023.
    for (int i = 0; i < 3; ++i) {
        blackOffset = ((95.0 / 1023.0 - offset) / gain - lo) / ls;
        offset = o0 - gain * std::log10(1.0 + blackOffset);
    }
    const double n0 = blackOffset, G = gain, O = offset, Sg = graySignal, Sb = blackSignal;

    scene.a = 1.0 / 0.18;
    scene.b = n0;
    scene.c = G;
    scene.d = O;
    scene.e = G * ls / 0.18;
    scene.f = G * (ls * n0 + lo) + O;
    scene.cut = 0.18 * (c - n0);

    sensor.a = 1.0 / Sg;
    sensor.b = n0 - Sb / Sg;
    sensor.c = G;
    sensor.d = O;
    sensor.e = ls * sensor.a * G;
    sensor.f = G * (ls * sensor.b + lo) + O;
    sensor.cut = (c - sensor.b) / sensor.a;

    maxCode = G * std::log10((1.0 - Sb) / Sg + n0) + O;
    usesHighlightSpline = maxCode > 1.0;
}

double LogC3Curve::splineForward(double t) const {
    const double u = (t - 0.8) / 0.2, k = (maxCode - 0.8) / 0.2;
    // Cubic Hermite with slope 1 at 0.8, which continues the identity below it, and slope k * k at
    // 1.
    return 0.8 * (1 + 2 * u) * (1 - u) * (1 - u) + maxCode * (3 - 2 * u) * u * u + 0.2 * u * (1 - u) * (1 - u) -
           0.2 * u * u * (1 - u) * k * k;
}

double LogC3Curve::splineInverse(double logValue) const {
    if (logValue <= 0.8) return logValue;
    if (logValue >= maxCode) return 1.0;
    double lo = 0.8, hi = 1.0;  // the spline rises monotonically over [0.8, 1]
    for (int i = 0; i < 60; ++i) {
        double mid = 0.5 * (lo + hi);
        (splineForward(mid) < logValue ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

LogC3Encoder::LogC3Encoder(const LogC3Curve& curve)
    : a_(static_cast<float>(curve.scene.a)),
      b_(static_cast<float>(curve.scene.b)),
      c2_(static_cast<float>(curve.scene.c * std::log10(2.0))),
      d_(static_cast<float>(curve.scene.d)),
      e_(static_cast<float>(curve.scene.e)),
      f_(static_cast<float>(curve.scene.f)),
      cut_(static_cast<float>(curve.scene.cut)),
      spline_(curve.usesHighlightSpline),
      splineLo_(0.8f),
      splineStep_(0) {
    if (!spline_) return;
    const double step = (curve.maxCode - 0.8) / splineSize;
    splineStep_ = static_cast<float>(step);
    for (int i = 0; i <= splineSize; ++i) splineTable_[i] = static_cast<float>(curve.splineInverse(0.8 + step * i));
    // A position clamped to splineSize still reads entry j + 1; this extra entry keeps that read
    // in bounds and the result at 1.
    splineTable_[splineSize + 1] = 1.0f;
}

} // namespace ArriRaw::render
