// The synthetic file writer: the 12-bit packer against a group worked out by hand and against the
// reference reading of the bit stream, the 16-bit forms, and scene values turned into codes.
#include <gtest/gtest.h>

#include <cmath>

#include "CoreTestSupport.h"
#include "ReferenceUnpack.h"

namespace {

using namespace ArriRaw;

// Turns small mosaics and scenes into codes and file bytes, then compares them with hand-worked
// values, the reference reader or a separately stated curve. Packing tests fill a MosaicImage
// directly and call packMosaic, while sensor-code tests start from file fields and a linear RGB
// scene and go through mosaicFromLinearRgb. The whole-file test joins the two ends, checking that
// makeArriFile places the packMosaic output at the data offset. mosaicOf takes a plain function
// pointer, so the lambdas given to it cannot capture anything.
MosaicImage mosaicOf(int width, int height, std::uint16_t (*code)(int, int)) {
    MosaicImage m{width, height, std::vector<std::uint16_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.at(x, y) = code(x, y);
    return m;
}

// The stream swaps each pair of samples, so the order is 456 123 ABC 789 012 DEF 678 345. It is
// cut into 32-bit words from the top bit down: 0x456123AB, 0xC789012D, 0xEF678345. Each word is
// stored little-endian, which gives AB 23 61 45 for the first. Eight samples fill exactly three
// words, or 12 bytes.
TEST(FileWriterPacker12, MatchesAGroupWorkedOutByHand) {
    const std::uint16_t row[8] = {0x123, 0x456, 0x789, 0xABC, 0xDEF, 0x012, 0x345, 0x678};
    MosaicImage m{8, 2, std::vector<std::uint16_t>(16, 0)};
    for (int x = 0; x < 8; ++x) m.at(x, 0) = row[x];
    const auto bytes = packMosaic(m, 1);
    ASSERT_EQ(bytes.size(), 24u);
    const std::uint8_t expected[12] = {0xAB, 0x23, 0x61, 0x45, 0x2D, 0x01, 0x89, 0xC7, 0x45, 0x83, 0x67, 0xEF};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    // The second row is all zero, so a non-zero byte here would mean that row 0 spilled past its
    // 12 bytes.
    for (int i = 12; i < 24; ++i) EXPECT_EQ(bytes[i], 0) << "byte " << i;
}

TEST(FileWriterPacker12, RoundTripsThroughTheReferenceReadingAtAnyEvenWidth) {
    // 10 x 2 and 2882 x 6 hold 4 samples more than a multiple of 8: the stream ends in half a word.
    for (auto [w, h] : {std::pair{8, 2}, {10, 2}, {64, 32}, {2882, 6}, {2, 2}}) {
        // Mixes x, y and x ^ y so that swapped neighbours or rows show up as different codes. The
        // mask keeps each code within 12 bits, as data type 1 refuses anything above 4095.
        const auto m = mosaicOf(w, h, [](int x, int y) { return std::uint16_t((x * 37 + y * 1013 + (x ^ y) * 7) & 0xFFF); });
        const auto bytes = packMosaic(m, 1);
        const std::size_t samples = std::size_t(w) * h;
        // Whole 32-bit words are written: 10 x 2 is 20 samples or 30 bytes, rounded up to 32, and
        // 2 x 2 is 6 bytes, rounded up to 8.
        EXPECT_EQ(bytes.size(), (samples * 12 / 8 + 3) / 4 * 4) << w << "x" << h;
        const referenceunpack::DataBytes stream{bytes.data(), bytes.size()};
        std::vector<std::uint16_t> out;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) out.push_back(referenceunpack::referenceSample(stream, 1, w, y, x));
        EXPECT_EQ(out, m.codes) << w << "x" << h;
    }
}

// Types 2 and 4 share one byte layout and differ in range: the code 4096 is refused for types 1
// and 2 but accepted for type 4.
TEST(FileWriterPacker16, IsLittleEndianAndRefusesCodesOutOfRange) {
    MosaicImage m{2, 2, {0x0123, 0x0FFF, 0x0000, 0x0ABC}};
    const std::vector<std::uint8_t> expected = {0x23, 0x01, 0xFF, 0x0F, 0x00, 0x00, 0xBC, 0x0A};
    EXPECT_EQ(packMosaic(m, 2), expected);
    EXPECT_EQ(packMosaic(m, 4), expected);
    m.codes[1] = 4096;
    EXPECT_THROW(packMosaic(m, 1), std::invalid_argument);
    EXPECT_THROW(packMosaic(m, 2), std::invalid_argument);
    EXPECT_NO_THROW(packMosaic(m, 4));
    EXPECT_THROW(packMosaic(m, 3), std::invalid_argument);
}

// Runs the edit before the scene is converted, so a changed exposure index, black level, data type
// or gain affects the codes returned. The codes come row by row, four to a row.
std::vector<std::uint16_t> greyCodes(const std::function<void(ArriFileFields&)>& edit) {
    ArriFileFields fileFields = coretest::smallFields(4, 4);
    edit(fileFields);
    return mosaicFromLinearRgb(fileFields, makeScene(Scene::Flat, 4, 4)).codes;
}

// Sites of a 4 x 4 raster, row by row, for the green-red camera layout.
TEST(FileWriterSensorCodes, GreyAtEi800SitsTwentyCodesAboveBlack) {
    // (code - black) / 4095 * 0.18 * 800 / 4 = 0.18  ->  code = 16 + 20.475
    for (std::uint16_t c : greyCodes([](ArriFileFields&) {})) EXPECT_EQ(c, 36);
    // Doubling the exposure index halves the distance from black: 16 + 20.475 / 2 = 26.24, which
    // rounds to 26.
    for (std::uint16_t c : greyCodes([](ArriFileFields& s) { s.exposureIndex = 1600; })) EXPECT_EQ(c, 26);
    // Black only shifts the code: 100 + 20.475 rounds to 120.
    for (std::uint16_t c : greyCodes([](ArriFileFields& s) { s.blackLevel = 100; })) EXPECT_EQ(c, 120);
    for (std::uint16_t c : greyCodes([](ArriFileFields& s) { s.dataType = 4; })) EXPECT_EQ(c, 584);  // 256 + 327.675
}

TEST(FileWriterSensorCodes, WhiteBalanceGainsAreDividedOutAtEachFilterSite) {
    const auto alexa = greyCodes([](ArriFileFields& s) { s.whiteBalanceFactors = {2.0f, 1.0f, 4.0f}; });
    EXPECT_EQ(alexa[0], 36);      // (0,0) green
    EXPECT_EQ(alexa[1], 26);      // (1,0) red: 16 + 20.475 / 2
    EXPECT_EQ(alexa[4], 21);      // (0,1) blue: 16 + 20.475 / 4
    EXPECT_EQ(alexa[5], 36);      // (1,1) green
    // The same gains as above, but this camera has red and blue sites exchanged, so the divisor 4
    // now applies at (1,0) and the divisor 2 at (0,1).
    const auto lf = greyCodes([](ArriFileFields& s) { s.cameraType = "ALEXALF"; s.whiteBalanceFactors = {2.0f, 1.0f, 4.0f}; });
    EXPECT_EQ(lf[1], 21);  // blue-green rows on top
    EXPECT_EQ(lf[4], 26);
    // With the gains marked as applied, the writer must not divide by them, and all sites stay at
    // the grey code 36.
    const auto applied = greyCodes([](ArriFileFields& s) { s.whiteBalanceFactors = {2.0f, 1.0f, 4.0f}; s.whiteBalanceApplied = true; });
    for (std::uint16_t c : applied) EXPECT_EQ(c, 36);
}

TEST(FileWriterSensorCodes, LogCDataMatchesThePublishedEi800Curve) {
    // Scene-exposure form with the published EI 800 constants, an independent statement of the
    // same curve: grey and black.
    auto published = [](double x) {
        return x > 0.010591 ? 0.247190 * std::log10(5.555556 * x + 0.052272) + 0.385537 : 5.367655 * x + 0.092809;
    };
    ArriFileFields fileFields = coretest::smallFields(4, 2);
    fileFields.dataSpace = 1;
    LinearRgbImage image = makeScene(Scene::Flat, 4, 2);
    // Blackens the second row so that one image reaches both branches of the curve: 0.18 lies
    // above the cut at 0.010591, and 0 lies on the straight part.
    for (int x = 0; x < 4; ++x) std::fill_n(image.pixel(x, 1), 3, 0.0f);
    const auto m = mosaicFromLinearRgb(fileFields, image);
    EXPECT_EQ(m.at(0, 0), std::lround(4095 * published(0.18)));  // 1601
    EXPECT_EQ(m.at(0, 1), std::lround(4095 * published(0.0)));   // 380
    EXPECT_EQ(m.at(0, 0), 1601);
}

// Linear 1000 would be far above 4095, and the LogC curve gives about 1.31 of full scale there, so
// both data spaces need the clip before the value goes into a code.
TEST(FileWriterSensorCodes, HighlightsClipAtFullScale) {
    ArriFileFields fileFields = coretest::smallFields(2, 2);
    LinearRgbImage image{2, 2, std::vector<float>(12, 1000.0f)};
    for (std::uint16_t c : mosaicFromLinearRgb(fileFields, image).codes) EXPECT_EQ(c, 4095);
    fileFields.dataSpace = 1;
    for (std::uint16_t c : mosaicFromLinearRgb(fileFields, image).codes) EXPECT_LE(c, 4095);
}

TEST(FileWriterScenes, AreDeterministicAndShapedAsDescribed) {
    for (Scene s : {Scene::Gradient, Scene::ColorChart, Scene::ZonePlate, Scene::Flat})
        EXPECT_EQ(makeScene(s, 60, 40).rgb, makeScene(s, 60, 40).rgb);
    const auto ramp = makeScene(Scene::Gradient, 130, 2);
    // Strictly greater, so two equal neighbouring columns fail as well.
    for (int x = 1; x < 130; ++x) EXPECT_GT(ramp.pixel(x, 0)[0], ramp.pixel(x - 1, 0)[0]);
    // The ramp starts close to eight stops below mid grey, 0.18 / 256, with 4 percent allowed.
    EXPECT_NEAR(ramp.pixel(0, 0)[1], 0.18 / 256, 0.18 / 256 * 0.04);
    const auto chart = makeScene(Scene::ColorChart, 120, 80);
    for (int i = 0; i < colorChartColumns * colorChartRows; ++i) {
        const ChartRect r = colorChartRect(i, 120, 80);
        EXPECT_EQ(r.x1 - r.x0, 20);
        EXPECT_EQ(r.y1 - r.y0, 20);
        // Samples the middle of the patch, and the exact comparison requires the patch colour to
        // be stored unchanged.
        const float* centre = chart.pixel((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(centre[c], colorChartPatch(i)[c]);
    }
    EXPECT_EQ(colorChartPatch(3)[0], 0.18f) << "mid grey in the neutral row";
}

TEST(FileWriter, WholeFileHasHeaderPaddingAndData) {
    auto fileFields = coretest::smallFields(8, 2);
    fileFields.dataOffset = 4200;
    const auto m = mosaicOf(8, 2, [](int x, int y) { return std::uint16_t(x + 8 * y); });
    const auto file = makeArriFile(fileFields, m);
    ASSERT_EQ(file.size(), 4200u + 24u);
    // The header ends at 4096, so an offset of 4200 leaves 104 bytes of padding that must be zero.
    for (std::size_t i = 4096; i < 4200; ++i) ASSERT_EQ(file[i], 0);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 4200, file.end()), packMosaic(m, 1));
    // An offset of 100 would put the image data inside the header.
    fileFields.dataOffset = 100;
    EXPECT_THROW(makeArriFile(fileFields, m), std::invalid_argument);
    // Each field is put back to a valid value before the next is broken, so that every refusal has
    // a single cause. Here the width of 10 disagrees with the 8-wide mosaic.
    fileFields.dataOffset = 4096;
    fileFields.width = 10;
    EXPECT_THROW(makeArriFile(fileFields, m), std::invalid_argument);
    fileFields.width = 8;
    fileFields.cameraType = "ALEXA Mini LF";
    EXPECT_THROW(makeArriFile(fileFields, m), std::invalid_argument);
}

} // namespace
