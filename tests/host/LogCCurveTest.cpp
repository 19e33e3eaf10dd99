/*
 * Checks the LogC curve that getLogCCurveParams derives from an exposure index, and the attributes
 * it writes to a frame buffer. The curve is a logarithm above linearCutPoint and a straight toe
 * below it; encode rebuilds both from the parameters, so the tests can check properties of the
 * curve as well as single values. Passing a null buffer asks for the numbers alone. A last test
 * covers the ColorSpace names, which also serve as attribute names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"

namespace {

using KelFB::ColorSpace;
using KelFB::LogCTransformParams;

LogCTransformParams curveFor(float ei)
{
    LogCTransformParams p;
    KelFB::getLogCCurveParams(p, nullptr, ei);
    return p;
}

// Scene-exposure encode, built from the nine values alone as a consumer of the attributes would.
double encode(const LogCTransformParams& p, double x)
{
    const double c = p.encodingGain, d = p.encodingOffset, b = p.blackOffset;
    // The cut itself still belongs to the toe, which the continuity test below relies on.
    if (x > p.linearCutPoint) return c * std::log10(x / 0.18 + b) + d;
    // In the toe, the logarithm of t = x / 0.18 + b gives way to the line linearSlope * t +
    // linearOffset. Multiplied out in x, this is e * x + f.
    const double e = c * p.linearSlope / 0.18;
    const double f = c * (p.linearSlope * b + p.linearOffset) + d;
    return e * x + f;
}

TEST(LogCCurve, MatchesTheReferenceValuesAtEI800)
{
    const LogCTransformParams p = curveFor(800.0f);
    EXPECT_NEAR(p.blackOffset, 0.052272, 1e-6);
    EXPECT_NEAR(p.encodingGain, 0.247190, 1e-6);
    EXPECT_NEAR(p.encodingOffset, 0.385537, 1e-6);
    // The cut point turned back into scene exposure: 0.18 * (1/9 - 0.052272) = 0.010591.
    EXPECT_NEAR(p.linearCutPoint, 0.010591, 1e-6);
    EXPECT_NEAR(p.blackSignal, 16.0 / 4095.0, 1e-9);
    EXPECT_NEAR(p.graySignal, 0.005, 1e-9);
    EXPECT_NEAR(p.cutPoint, 1.0 / 9.0, 1e-9);
    EXPECT_NEAR(p.linearSlope, 3.908650, 1e-6);
    EXPECT_NEAR(p.linearOffset, -1.388537, 1e-6);
    EXPECT_EQ(p.exposureIndex, 800.0f);
    // The toe's slope and offset that follow from them.
    EXPECT_NEAR(p.encodingGain * p.linearSlope / 0.18, 5.367655, 1e-5);
    EXPECT_NEAR(p.encodingGain * (p.linearSlope * p.blackOffset + p.linearOffset) + p.encodingOffset, 0.092809, 1e-6);
}

// Whatever the EI, 18% grey encodes to the same code and the two pieces of the curve meet at
// the cut; the grey signal scales inversely with the EI.
TEST(LogCCurve, GreyStaysPutAndTheCurveIsContinuousAtEveryEI)
{
    for (const float ei : {160.0f, 400.0f, 800.0f, 1600.0f, 3200.0f}) {
        SCOPED_TRACE("EI " + std::to_string(ei));
        const LogCTransformParams p = curveFor(ei);
        EXPECT_EQ(p.exposureIndex, ei);
        // At EI 800, x / 0.18 is 1, so the code is 0.247190 * log10(1.052272) + 0.385537 =
        // 0.391007.
        EXPECT_NEAR(encode(p, 0.18), 0.391007, 1e-5);
        EXPECT_NEAR(p.graySignal, 0.01 * 400.0 / ei, 1e-9);
        const double cut = p.linearCutPoint;
        // One double above the cut is on the logarithmic side, so this compares the two pieces at
        // practically the same x.
        EXPECT_NEAR(encode(p, cut), encode(p, std::nextafter(cut, 1.0)), 1e-5);
        EXPECT_NEAR(p.linearCutPoint, 0.18 * (p.cutPoint - p.blackOffset), 1e-7);
    }
    // Higher EIs spread the highlights: a lower gain and a smaller black offset.
    EXPECT_GT(curveFor(400.0f).encodingGain, curveFor(1600.0f).encodingGain);
    EXPECT_GT(curveFor(400.0f).blackOffset, curveFor(1600.0f).blackOffset);
}

TEST(LogCCurve, UnusableExposureIndexMeansEI800)
{
    const LogCTransformParams reference = curveFor(800.0f);
    // NaN compares false with <=, so a plain test for ei <= 0 would let both it and infinity
    // through.
    for (const float ei : {0.0f, -100.0f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()}) {
        const LogCTransformParams p = curveFor(ei);
        EXPECT_EQ(p.exposureIndex, 800.0f) << ei;
        EXPECT_EQ(p.encodingOffset, reference.encodingOffset) << ei;
        EXPECT_EQ(p.blackOffset, reference.blackOffset) << ei;
    }
}

TEST(LogCCurve, FrameBufferGetsTheNineValuesOnceInOrder)
{
    KelFB::FrameBuffer fb;
    LogCTransformParams p;
    KelFB::getLogCCurveParams(p, &fb, 1600.0f);
    KelFB::getLogCCurveParams(p, &fb, 800.0f);  // a second call replaces, never duplicates
    // Values are compared with p from the second call, so a gain or offset left over from EI 1600
    // fails. The exposure index itself is not among the nine attributes.
    const struct {
        const std::string& name;
        float value;
    } expected[] = {
        {ColorSpace::LogCCutPoint(), p.cutPoint},         {ColorSpace::LogCLinearCutPoint(), p.linearCutPoint},
        {ColorSpace::LogCLinearOffset(), p.linearOffset}, {ColorSpace::LogCLinearSlope(), p.linearSlope},
        {ColorSpace::LogCBlackOffset(), p.blackOffset},   {ColorSpace::LogCGraySignal(), p.graySignal},
        {ColorSpace::LogCEncodingGain(), p.encodingGain}, {ColorSpace::LogCEncodingOffset(), p.encodingOffset},
        {ColorSpace::LogCBlackSignal(), p.blackSignal},
    };
    // Stops here on a mismatch, since the loop indexes attributes() by the expected count.
    ASSERT_EQ(fb.attributes().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(fb.attributes()[i]->name(), expected[i].name);
        const auto* value = fb.attribute<float>(expected[i].name);
        ASSERT_NE(value, nullptr) << expected[i].name;
        EXPECT_EQ(value->value(), expected[i].value) << expected[i].name;
    }
}

TEST(LogCCurveColorSpaceNames, NamesAreDistinctAndStable)
{
    const std::vector<const std::string*> names = {
        &ColorSpace::ACES(),          &ColorSpace::ArriLogC(),          &ColorSpace::ArriLogCFilm(),
        &ColorSpace::ArriSceneReferred(), &ColorSpace::ArriWideGamut(), &ColorSpace::Linear(),
        &ColorSpace::None(),          &ColorSpace::P3(),                &ColorSpace::Rec2020(),
        &ColorSpace::Rec709(),        &ColorSpace::LogCCutPoint(),      &ColorSpace::LogCLinearCutPoint(),
        &ColorSpace::LogCLinearOffset(), &ColorSpace::LogCLinearSlope(), &ColorSpace::LogCBlackOffset(),
        &ColorSpace::LogCGraySignal(), &ColorSpace::LogCEncodingGain(), &ColorSpace::LogCEncodingOffset(),
        &ColorSpace::LogCBlackSignal(),
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_FALSE(names[i]->empty());
        for (std::size_t j = i + 1; j < names.size(); ++j) EXPECT_NE(*names[i], *names[j]);
    }
    EXPECT_EQ(ColorSpace::ArriLogC(), "ArriLogC");
    // The same string object comes back on each call, so the pointers and references kept in these
    // tests stay valid.
    EXPECT_EQ(&ColorSpace::ArriLogC(), &ColorSpace::ArriLogC());
}

} // namespace
