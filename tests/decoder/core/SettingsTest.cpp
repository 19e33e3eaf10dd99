// Decoder settings: what a file's header gives, and setters that refuse without changing anything.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <tuple>

#include "CoreTestSupport.h"

namespace {

using namespace ArriRaw;

// A 2880-wide raster only two rows high: the active width of a real camera at almost no cost.
ArriFileFields alexaFields() { return coretest::smallFields(2880, 2); }

// Takes the long way round on purpose: the edited fields are written to a file, and the settings
// come from that file's header. A test therefore covers the writer, the reader and the mapping
// into settings together. The edit runs last and can override the 2880 x 2 defaults.
ArriRawDecoderSettings settingsWith(const std::function<void(ArriFileFields&)>& edit) {
    auto fileFields = alexaFields();
    edit(fileFields);
    return coretest::settingsFor(coretest::smallFile(fileFields));
}

// Gathers the adjustable values into one tuple, so a single comparison shows whether anything
// changed. A setting that is added later must be added here too, or the refusal test will not
// notice changes to it. The enums become int so that a failed comparison prints numbers.
auto snapshot(const ArriRawDecoderSettings& s) {
    return std::make_tuple(int(s.getDeBayeringMode()), int(s.getColorSpace()), int(s.getDownscaleMode()),
                           s.getAnamorphFactor(), s.getSharpness(), s.getProxyFactor(), s.getProxyMode(), s.getISO());
}

TEST(SettingsFromHeader, DefaultsFollowTheHeader) {
    const auto s = settingsWith([](ArriFileFields&) {});
    EXPECT_TRUE(s.fileGeometry().known);
    EXPECT_EQ(s.getDeBayeringMode(), ADA_5_SW);
    EXPECT_EQ(s.getColorSpace(), LogC_WideGamut);  // target colour space 2
    // Chosen from the active width of 2880, not stored in the header as a mode.
    EXPECT_EQ(s.getDownscaleMode(), NATIVE_2880PX);
    EXPECT_EQ(s.getAnamorphFactor(), 1.0);
    EXPECT_EQ(s.getSharpness(), 50);
    EXPECT_EQ(s.getISO(), 800);
    EXPECT_FALSE(s.getProxyMode());
}

// The header's numbers are not those of the ColorSpace enum, so they are mapped one by one. A
// number without a mapping, such as 4 or the all-ones marker, gives LogC_WideGamut instead of an
// error.
TEST(SettingsFromHeader, TargetColorSpaceMapsToTheDecodersNumbers) {
    for (const auto& c : {std::pair{0u, Video_ITU709}, {1u, Video_P3}, {2u, LogC_WideGamut}, {3u, LogC_Film},
                          {4u, LogC_WideGamut}, {0xFFFFFFFFu, LogC_WideGamut}})
        EXPECT_EQ(settingsWith([&](ArriFileFields& s) { s.targetColorSpace = c.first; }).getColorSpace(), c.second) << c.first;
}

// Reading a header is lenient where the setters are strict: a value out of range gives the default
// and no error. It is not clamped, so an exposure index of 25600 becomes 800, not 12800, and a
// squeeze of 8 becomes 1, not 4.
TEST(SettingsFromHeader, UnusableHeaderValuesFallBackToDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // The expected value is double(1.3f), because the header stores a float and widening it does
    // not give the double 1.3.
    for (const auto& c : {std::pair{2.0f, 2.0}, {1.3f, double(1.3f)}, {0.5f, 0.5}, {nan, 1.0}, {inf, 1.0}, {0.0f, 1.0},
                          {-2.0f, 1.0}, {8.0f, 1.0}})
        EXPECT_EQ(settingsWith([&](ArriFileFields& s) { s.lensSqueeze = c.first; }).getAnamorphFactor(), c.second) << c.first;
    for (const auto& c : {std::pair{1, 1}, {100, 100}, {0, 50}, {101, 50}, {-7, 50}})
        EXPECT_EQ(settingsWith([&](ArriFileFields& s) { s.sharpness = c.first; }).getSharpness(), c.second) << c.first;
    for (const auto& c : {std::pair{1600, 1600}, {50, 50}, {12800, 12800}, {0, 800}, {-400, 800}, {25600, 800}})
        EXPECT_EQ(settingsWith([&](ArriFileFields& s) { s.exposureIndex = c.first; }).getISO(), c.second) << c.first;
}

TEST(SettingsFromHeader, ActiveWidthWithoutANamedModeRendersTheActiveArea) {
    // The area starts at column 100 to show that its position is kept along with its width. No
    // named mode scales from 2000 columns, which leaves NATIVE_ACTIVE.
    const auto s = settingsWith([](ArriFileFields& fileFields) { fileFields.activeArea = ArriRawMeta::SensorArea{100, 0, 2000, 2}; });
    EXPECT_EQ(s.getDownscaleMode(), NATIVE_ACTIVE);
    EXPECT_EQ(s.fileGeometry().activeX, 100);
    EXPECT_EQ(s.fileGeometry().activeWidth, 2000);
}

TEST(SettingsFromHeader, RefusesMetadataThatWasNotRead) {
    ArriRawDecoderSettings s;
    // Default-constructed and never passed to a reader. The refusal must also leave the settings
    // without a known geometry.
    RawImageMetadata never;
    EXPECT_EQ(std::string(s.setFromFileHeader(never).message()), "settings need a header that was read successfully");
    EXPECT_FALSE(s.fileGeometry().known);
}

// One refused call: a label for failure output, the setter call itself, and the exact text
// expected. std::function is needed because some of the lambdas capture NaN or infinity.
struct Refusal {
    const char* what;
    std::function<ErrorValue(ArriRawDecoderSettings&)> set;
    const char* message;
};

// Each setter is tried just outside its limits, with the exact message compared, so a change of
// wording or range has to be made here as well. NaN has its own entry because every comparison
// with it is false: a check of the form "below 0.5 or above 4" would let it through.
TEST(SettingsSetters, RefusalsNameTheValueAndLeaveEverythingUnchanged) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Refusal refusals[] = {
        {"debayer 6", [](auto& s) { return s.setDeBayeringMode(DeBayeringMode(6)); }, "debayer mode 6 is outside 0..5"},
        {"debayer -1", [](auto& s) { return s.setDeBayeringMode(DeBayeringMode(-1)); }, "debayer mode -1 is outside 0..5"},
        {"colour 13", [](auto& s) { return s.setColorSpace(ColorSpace(13)); }, "colour space 13 is outside 0..12"},
        {"colour -1", [](auto& s) { return s.setColorSpace(ColorSpace(-1)); }, "colour space -1 is outside 0..12"},
        {"mode of another width", [](auto& s) { return s.setDownscaleMode(DownscaleMode(13)); },
         "down-scale mode 13 (HD_1_78_FROM_3414PX) scales from an active width of 3414, the file's active width is 2880"},
        {"native mode of another width", [](auto& s) { return s.setDownscaleMode(NATIVE_3414PX); },
         "down-scale mode 0 (NATIVE_3414PX) scales from an active width of 3414, the file's active width is 2880"},
        {"mode 109", [](auto& s) { return s.setDownscaleMode(DownscaleMode(109)); },
         "down-scale mode 109 is not 0..108 or 1000 (NATIVE_ACTIVE)"},
        {"mode -1", [](auto& s) { return s.setDownscaleMode(DownscaleMode(-1)); },
         "down-scale mode -1 is not 0..108 or 1000 (NATIVE_ACTIVE)"},
        {"anamorph 0.49", [](auto& s) { return s.setAnamorphFactor(0.49); }, "anamorphic factor 0.49 is outside 0.5..4"},
        {"anamorph 4.01", [](auto& s) { return s.setAnamorphFactor(4.01); }, "anamorphic factor 4.01 is outside 0.5..4"},
        {"anamorph 0", [](auto& s) { return s.setAnamorphFactor(0.0); }, "anamorphic factor 0 is outside 0.5..4"},
        {"anamorph NaN", [=](auto& s) { return s.setAnamorphFactor(nan); }, "anamorphic factor nan is outside 0.5..4"},
        {"anamorph inf", [=](auto& s) { return s.setAnamorphFactor(inf); }, "anamorphic factor inf is outside 0.5..4"},
        {"sharpness 0", [](auto& s) { return s.setSharpness(0); }, "sharpness 0 is outside 1..100"},
        {"sharpness 101", [](auto& s) { return s.setSharpness(101); }, "sharpness 101 is outside 1..100"},
        {"proxy 1", [](auto& s) { return s.setProxyFactor(1); }, "proxy factor 1 is outside 2..3"},
        {"proxy 4", [](auto& s) { return s.setProxyFactor(4); }, "proxy factor 4 is outside 2..3"},
        {"ISO 49", [](auto& s) { return s.setISO(49); }, "exposure index 49 is outside 50..12800"},
        {"ISO 12801", [](auto& s) { return s.setISO(12801); }, "exposure index 12801 is outside 50..12800"},
        {"ISO -800", [](auto& s) { return s.setISO(-800); }, "exposure index -800 is outside 50..12800"},
    };
    // Start from values that differ from every default, so a refusal that resets is caught too.
    auto settings = settingsWith([](ArriFileFields& s) { s.lensSqueeze = 1.5f; s.sharpness = 30; s.exposureIndex = 1280; });
    // These calls have to succeed, otherwise the values would remain at their defaults and the
    // comparison below would prove less.
    ASSERT_FALSE(settings.setDeBayeringMode(ADA_2_SW).isError());
    ASSERT_FALSE(settings.setColorSpace(Video_P3).isError());
    ASSERT_FALSE(settings.setDownscaleMode(DownscaleMode(19)).isError());  // HD_FROM_2880PX
    ASSERT_FALSE(settings.setProxyFactor(3).isError());
    settings.setProxyMode(true);
    // Taken once, after the last accepted change. All refusals run on the same object and are
    // compared with this one state, so a setter that changes something also fails the entries
    // after it.
    const auto before = snapshot(settings);
    for (const auto& r : refusals) {
        const ErrorValue e = r.set(settings);
        EXPECT_TRUE(e.isError()) << r.what;
        EXPECT_STREQ(e.message(), r.message) << r.what;
        EXPECT_EQ(snapshot(settings), before) << r.what;
    }
}

// The counterpart to the refusals: both ends of every range are accepted, so the limits are
// inclusive.
TEST(SettingsSetters, AcceptTheirWholeRange) {
    auto s = settingsWith([](ArriFileFields&) {});
    for (int m = 0; m <= 5; ++m) EXPECT_FALSE(s.setDeBayeringMode(DeBayeringMode(m)).isError());
    for (int c = 0; c <= 12; ++c) EXPECT_FALSE(s.setColorSpace(ColorSpace(c)).isError());
    for (double a : {0.5, 1.0, 1.3, 2.0, 4.0}) {
        EXPECT_FALSE(s.setAnamorphFactor(a).isError());
        // Exact equality, as the factor is kept as a double and must not pass through a float,
        // which would change 1.3.
        EXPECT_EQ(s.getAnamorphFactor(), a);
    }
    for (int v : {1, 100}) EXPECT_FALSE(s.setSharpness(v).isError());
    for (int v : {50, 12800}) EXPECT_FALSE(s.setISO(v).isError());
    for (int v : {2, 3}) EXPECT_FALSE(s.setProxyFactor(v).isError());
    EXPECT_FALSE(s.setDownscaleMode(NATIVE_ACTIVE).isError());
    EXPECT_EQ(s.getDownscaleMode(), NATIVE_ACTIVE);
    // Every named mode made for 2880 pixels, and only those.
    int accepted = 0;
    for (int m = 0; m <= LAST_NAMED_DOWNSCALE_MODE; ++m) {
        // The source width is the last part of a mode's name, so the suffix tells which modes fit
        // this file's active width of 2880.
        const bool fromWidth = std::string(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(m))).ends_with("2880PX");
        // Checks both directions at once: a mode with the suffix must be accepted, and one without
        // it must be refused.
        EXPECT_EQ(s.setDownscaleMode(DownscaleMode(m)).isError(), !fromWidth) << m;
        accepted += fromWidth;
    }
    // Guards the name test itself: if the names changed and no suffix matched, the loop would
    // expect only refusals and could still pass. The 15 include the native mode, number 1.
    EXPECT_EQ(accepted, 15);
}

} // namespace
