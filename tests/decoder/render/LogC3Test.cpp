// LogC3 parameters, the encoder the renderer uses, and the highlight spline.
#include <gtest/gtest.h>

#include <cmath>

#include "render/FastMath.h"
#include "render/LogC3.h"

using ArriRaw::render::LogC3Curve;
using ArriRaw::render::LogC3Encoder;

TEST(LogC3, Ei800ParametersMatchThePublishedValues) {
    const LogC3Curve c(800);
    EXPECT_NEAR(c.scene.cut, 0.010591, 1e-6);
    EXPECT_NEAR(c.scene.b, 0.052272, 1e-6);
    EXPECT_NEAR(c.scene.c, 0.247190, 1e-6);
    EXPECT_NEAR(c.scene.d, 0.385537, 1e-6);
    EXPECT_NEAR(c.scene.e, 5.367655, 1e-6);
    EXPECT_NEAR(c.scene.f, 0.092809, 1e-6);
    EXPECT_NEAR(c.scene.encode(0.18), 0.391007, 1e-5);
    EXPECT_FALSE(c.usesHighlightSpline);
}

TEST(LogC3, SensorFormDecodesWhatItEncodesAndMeetsTheSceneForm) {
    const LogC3Curve c(800);
    for (double s : {0.0, 0.002, 0.004, 0.0039072, 0.01, 0.1, 0.5, 1.0})
        EXPECT_NEAR(c.sensor.decode(c.sensor.encode(s)), s, 1e-12);
    // The same code means the same light: s - Sb = x * Sg / 0.18.
    for (double x : {0.0, 0.005, 0.18, 2.0}) {
        // No light, x = 0, lands on blackSignal rather than on 0, and mid grey, x = 0.18, lands
        // graySignal above it.
        const double s = LogC3Curve::blackSignal + x * c.graySignal / 0.18;
        EXPECT_NEAR(c.sensor.encode(s), c.scene.encode(x), 1e-9) << x;
    }
}

TEST(LogC3, EncoderFollowsTheCurveAtEveryEi) {
    for (int ei : {160, 400, 800, 1600, 3200, 12800}) {
        const LogC3Curve c(ei);
        const LogC3Encoder enc(c);
        EXPECT_EQ(c.usesHighlightSpline, ei >= 1600) << ei;
        // Steps are added below 0.02 because multiplying the negative start by 1.07 would drive it
        // away from zero and the loop would not end.
        for (double x = -0.01; x < 60; x = x < 0.02 ? x + 0.0007 : x * 1.07) {
            double want = c.scene.encode(x);
            // The spline acts on the finished log code, so its inverse has to come after encode.
            if (c.usesHighlightSpline) want = c.splineInverse(want);
            EXPECT_NEAR(enc.encode(float(x)), want, 3e-6) << "EI " << ei << " x " << x;
        }
    }
}

TEST(LogC3, HighlightSplineIsSmoothMonotonicAndInvertible) {
    for (int ei : {1600, 2560, 3200, 6400, 12800}) {
        const LogC3Curve c(ei);
        EXPECT_GT(c.maxCode, 1.0) << ei;
        EXPECT_NEAR(c.splineForward(0.8), 0.8, 1e-12);
        EXPECT_NEAR(c.splineForward(1.0), c.maxCode, 1e-12);
        EXPECT_NEAR((c.splineForward(0.8 + 1e-6) - 0.8) / 1e-6, 1.0, 1e-4);  // slope 1 where it joins
        double prev = 0.8;
        for (double t = 0.801; t <= 1.0; t += 0.001) {
            const double v = c.splineForward(t);
            EXPECT_GT(v, prev) << ei << " " << t;
            prev = v;
            EXPECT_NEAR(c.splineInverse(v), t, 1e-9);
        }
    }
}

TEST(LogC3FastMath, Log2Exp2PowAreAccurate) {
    for (float x = 1e-6f; x < 1e6f; x *= 1.013f) {
        // The bound is absolute near x = 1, where the logarithm passes through zero, and relative
        // once its size exceeds 1: about 4e-5 at x = 1e6.
        EXPECT_NEAR(ArriRaw::render::fastLog2(x), std::log2(x), 2e-6 * std::max(1.0, std::fabs(std::log2(double(x)))));
    }
    for (float x = -30; x < 30; x += 0.0137f) EXPECT_NEAR(ArriRaw::render::fastExp2(x) / std::exp2(x), 1.0, 1e-6);
    EXPECT_EQ(ArriRaw::render::fastPow(0.0f, 0.45f), 0.0f);
    EXPECT_NEAR(ArriRaw::render::fastPow(0.18f, 0.45f), std::pow(0.18, 0.45), 1e-6);
}
