// Flat fields through the whole renderer: each colour space's output equals the documented
// formula applied to the field's known sensor values.
#include <gtest/gtest.h>

#include <cmath>

#include "TestRaster.h"
#include "render/ColorTransforms.h"
#include "render/LogC3.h"

using namespace rendertest;

namespace {

using ArriRaw::render::Matrix3;

// Each test builds a mosaic, renders it through renderFrame and compares pixels near the middle
// with values computed here. For the sweep over all colour spaces, expected turns black-subtracted
// sensor values into scene-linear light, then applies the matrix and curve of the chosen space. It
// shares the renderer's matrices and LogC curve, so it checks how they are combined and not their
// numbers. The other tests add a fixed grey value, a matrix offset and the fallback used when a
// file has no colour matrix.
std::array<double, 3> applyMatrix(const Matrix3& m, const std::array<double, 3>& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

// A straight line near black and a power curve above it. With the defaults 0.01 gives 0.045 and
// 0.18 gives about 0.409. Negative light, which a gamut matrix can produce, stays on the straight
// part, so pow does not receive it. The parameters let Rec. 2020 use its more precise constants.
double rec709(double l, double a = 1.099, double b = 0.018) {
    return l < b ? 4.5 * l : a * std::pow(l, 0.45) - (a - 1);
}

// What colour space `cs` makes of normalised AWG signal s - Sb = v (identity native -> AWG).
std::array<double, 3> expected(int cs, std::array<double, 3> v, int ei, double full, double black) {
    // The curve depends on the exposure index, so it is built for each call. When it uses the
    // highlight spline, the encoded value needs the extra splineInverse step to match the output.
    const ArriRaw::render::LogC3Curve curve(ei);
    auto logc = [&](double x) {
        const double t = curve.scene.encode(x);
        return curve.usesHighlightSpline ? curve.splineInverse(t) : t;
    };
    std::array<double, 3> x;
    // Scales the sensor signal to scene light, where 0.18 is mid grey. At EI 800 the factor is
    // 0.18 * 800 / 4 = 36, so a signal of 0.005 becomes 0.18.
    for (int c = 0; c < 3; ++c) x[c] = v[c] * 0.18 * ei / 4;
    // Luminance is taken from linear light before any curve. Weighting encoded channels instead
    // would give a different grey for coloured input in the two monochrome spaces, 6 and 7.
    const double y = ArriRaw::render::awgLuminance[0] * x[0] + ArriRaw::render::awgLuminance[1] * x[1] +
                     ArriRaw::render::awgLuminance[2] * x[2];
    std::array<double, 3> r{};
    auto each = [&](std::array<double, 3> in, auto f) {
        for (int c = 0; c < 3; ++c) r[c] = f(in[c]);
    };
    // The case labels are the numeric values of ColorSpace. A number without a case would return
    // zeros.
    switch (cs) {
        case 1:
        case 5: each(x, logc); break;
        case 4:
            each(x, logc);
            // The film matrix works on values that are already LogC encoded, so it has to follow
            // the curve. The other matrices here act on linear light.
            r = applyMatrix(ArriRaw::render::logCFilm, r);
            break;
        case 6: each({y, y, y}, logc); break;
        case 3: r = applyMatrix(ArriRaw::render::awgToAp0, x); break;
        case 8:
        // Scene-linear output ignores the exposure index and stretches the range so that full
        // white is 1. A signal of 20 / 4095 with black 16 becomes 20 / 4079.
        case 9: each(v, [&](double s) { return s * full / (full - black); }); break;
        case 0: each(applyMatrix(ArriRaw::render::awgToRec709, x), [](double l) { return rec709(l); }); break;
        case 2: each(applyMatrix(ArriRaw::render::awgToP3Dci, x), [](double l) { return rec709(l); }); break;
        case 7: each({y, y, y}, [](double l) { return rec709(l); }); break;
        case 10:
            each(applyMatrix(ArriRaw::render::awgToRec2020, x),
                 [](double l) { return rec709(l, 1.09929682680944, 0.018053968510807); });
            break;
        case 11:
            // This space and the next use a pure 1 / 2.6 power without a straight part near black.
            each(applyMatrix(ArriRaw::render::awgToP3D60, x), [](double l) { return std::pow(l, 1 / 2.6); });
            break;
        case 12:
            each(applyMatrix(ArriRaw::render::awgToP3D65, x), [](double l) { return std::pow(l, 1 / 2.6); });
            break;
    }
    return r;
}

// One flat field: how its samples are stored, the gains in its header, and the signal worked out
// by hand. When applied is true the gains are already in the stored codes and must not be
// multiplied in again.
struct FieldCase {
    const char* name;
    int dataType, dataSpace, ei;
    std::array<int, 3> codes;  // stored code of each colour's samples
    std::array<float, 3> whiteBalance;
    bool applied;
    std::array<double, 3> v;  // resulting (linear - black) / full per channel
};

// Turns a log-encoded 12-bit code into the linear 12-bit value it stands for. The curve is the EI
// 800 one whatever the field's own index is, and black is still included, so the table subtracts
// 16.
double sensorLinear(int code) {
    const ArriRaw::render::LogC3Curve c(800);
    return 4095.0 * c.sensor.decode(code / 4095.0);
}

// The signal is (code - black) * gain / full. For codes 26, 36, 56 with gains 2, 1, 0.5 that is 10
// * 2, 20 * 1 and 40 * 0.5, so all three channels reach 20. With the gains already applied, the
// same codes stay at 10, 20 and 40.
const FieldCase fieldCases[] = {
    {"packed grey", 1, 0, 800, {36, 36, 36}, {1, 1, 1}, false, {20 / 4095.0, 20 / 4095.0, 20 / 4095.0}},
    {"words grey at EI 3200", 2, 0, 3200, {30, 30, 30}, {1, 1, 1}, false, {14 / 4095.0, 14 / 4095.0, 14 / 4095.0}},
    {"16-bit grey", 4, 0, 800, {656, 656, 656}, {1, 1, 1}, false, {400 / 65535.0, 400 / 65535.0, 400 / 65535.0}},
    {"white balanced to grey", 1, 0, 800, {26, 36, 56}, {2, 1, 0.5f}, false, {20 / 4095.0, 20 / 4095.0, 20 / 4095.0}},
    {"balance applied in camera", 1, 0, 800, {26, 36, 56}, {2, 1, 0.5f}, true, {10 / 4095.0, 20 / 4095.0, 40 / 4095.0}},
    {"log-encoded raw",
     1,
     1,
     800,
     {1500, 1600, 1400},
     {1, 1, 1},
     false,
     {(sensorLinear(1500) - 16) / 4095, (sensorLinear(1600) - 16) / 4095, (sensorLinear(1400) - 16) / 4095}},
};

} // namespace

TEST(ColorSpace, FlatFieldsEncodeToTheFormulaInEverySpace) {
    const int w = 20, h = 14;
    for (const FieldCase& fc : fieldCases) {
        const int maxCode = fc.dataType == 4 ? 65535 : 4095;
        auto codes = mosaicOf(
            w, h, CfaLayout::GreenRedBlueGreen, [&](int c, int, int) { return fc.codes[c]; }, maxCode);
        SyntheticFile f = makeFile(w, h, fc.dataType, codes);
        f.source.dataSpace = fc.dataSpace;
        for (int c = 0; c < 3; ++c) f.source.whiteBalance[c] = fc.whiteBalance[c];
        f.source.whiteBalanceApplied = fc.applied;
        for (int cs = 0; cs <= 12; ++cs) {
            RenderSettings r = settingsFor(f.source, cs, 1);
            // This replaces the index set by settingsFor, and the same value goes into expected.
            // If the two differed, the scene scaling would disagree.
            r.exposureIndex = fc.ei;
            const auto want = expected(cs, fc.v, fc.ei, f.source.whiteLevel, f.source.blackLevel);
            // ACES is compared as half floats with a relative tolerance of 0.2 percent, since its
            // values are linear and not limited to 0..1. The remaining spaces are written as
            // 16-bit integers and allow two codes.
            if (cs == 3) {
                Planes<half> p(w, h, half(0));
                ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view));
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(float(p.at(c, w / 2, h / 2)), want[c], 2e-3 * want[c])
                        << fc.name << " ACES channel " << c;
                continue;
            }
            Planes<std::uint16_t> p(w, h, 0);
            ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view));
            // Integer planes hold 0..1 as 0..65535, so the formula's result is clamped before
            // scaling.
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(p.at(c, w / 2, h / 2), std::round(std::clamp(want[c], 0.0, 1.0) * 65535), 2.0)
                    << fc.name << ", colour space " << cs << ", channel " << c;
        }
    }
}

TEST(ColorSpace, GreyAt018GivesLogC0391) {
    // 0.18 scene grey at EI 800 is s - Sb = 0.005: a 16-bit file with black 0 holds it exactly.
    const int w = 8, h = 8;
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen, [](int, int, int) { return 0.005 * 65535; }, 65535);
    SyntheticFile f = makeFile(w, h, 4, codes);
    // A black level above zero would be subtracted from the code and move the signal away from
    // 0.005.
    f.source.blackLevel = 0;
    Planes<half> p(w, h, half(0));
    ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 5, 0), f.bytes.data(), f.bytes.size(), p.view));
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(float(p.at(c, 3, 3)), 0.391007, 4e-4);
}

TEST(ColorSpace, MatrixOffsetIsInStoredUnitsAndTheFallbackKeepsGreyNeutral) {
    const int w = 8, h = 8;
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen, [](int, int, int) { return 36; }, 4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    // Index 3 is the offset that ends the first row of the matrix. Red becomes (36 - 16) + 10 = 30
    // while green stays at 20, and both are then divided by 4095 - 16 = 4079.
    f.source.colorMatrix[3] = 10;  // red gains 10 codes
    Planes<std::uint16_t> p(w, h, 0);
    ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 8, 0), f.bytes.data(), f.bytes.size(), p.view));
    EXPECT_NEAR(p.at(0, 4, 4), 30.0 / 4079 * 65535, 1.0);
    EXPECT_NEAR(p.at(1, 4, 4), 20.0 / 4079 * 65535, 1.0);

    // From here the colour temperature selects the transform. A grey field must stay the same grey
    // at each temperature, so the wanted value is computed once per pass from equal channels and
    // used for all three.
    f.source.hasColorMatrix = false;
    for (std::uint32_t kelvin : {2000u, 3200u, 4000u, 5600u, 8000u, 20000u}) {
        f.source.whiteBalanceKelvin = kelvin;
        ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 5, 0), f.bytes.data(), f.bytes.size(), p.view));
        const double want = expected(5, {20 / 4095.0, 20 / 4095.0, 20 / 4095.0}, 800, 4095, 16)[0] * 65535;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(p.at(c, 4, 4), want, 3.0) << kelvin << " K, channel " << c;
    }
    // Interpolation in 1/CCT lands between the published neighbours.
    const auto lo = ArriRaw::render::nativeToAp0ForCct(5100), hi = ArriRaw::render::nativeToAp0ForCct(5600);
    const auto mid = ArriRaw::render::nativeToAp0ForCct(5350);
    // The product is zero or negative when the middle entry lies between its two neighbours,
    // whichever is larger, and equality with either one is accepted.
    for (int i = 0; i < 9; ++i) EXPECT_TRUE((mid[i] - lo[i]) * (mid[i] - hi[i]) <= 0) << i;
}
