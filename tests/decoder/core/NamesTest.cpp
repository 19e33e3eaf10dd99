// Names of mode numbers, and what the decoder says it is.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "CoreTestSupport.h"

namespace {

using namespace ArriRaw;

// These tests pin down the texts and the small value types that callers of the decoder see.
// Enumerated numbers are cast to their types and passed to the name functions, and the returned
// strings are compared with fixed spellings or, for the named down-scale modes, with a pattern.
// Numbers without a name must come back as UNKNOWN. The last two tests look at the version record
// and at how an error value behaves when it is default-built, copied or given an overlong message.
TEST(Names, DownscaleModes) {
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(NATIVE_3414PX), "NATIVE_3414PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(NATIVE_1920PX), "NATIVE_1920PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(12)), "SD_FROM_2880PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(82)), "FOUR_K_DCI_1_78_FROM_3414PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(90)), "FOUR_K_2_39_FROM_2578PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(108)), "FOUR_K_FROM_3200PX");
    EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(NATIVE_ACTIVE), "NATIVE_ACTIVE");
    // 109 is the first number past the named modes, and 999 and 1001 lie on either side of
    // NATIVE_ACTIVE, which is 1000.
    for (int bad : {-1, 109, 138, 139, 999, 1001})
        EXPECT_STREQ(ArriRawUtils::getDownscaleModeAsText(DownscaleMode(bad)), "UNKNOWN") << bad;
    // Every named mode has its own well-formed name.
    const std::regex form("NATIVE_[0-9]+PX|(SD|HD|TWO_K|QUAD_HD|FOUR_K)(_DCI)?(_1_78|_1_85|_2_39)?_FROM_[0-9]+PX");
    std::set<std::string> seen;
    // NATIVE_ACTIVE is outside this loop, and its name has no pixel width, so the pattern above
    // would not match it.
    for (int m = 0; m <= LAST_NAMED_DOWNSCALE_MODE; ++m) {
        const std::string name = ArriRawUtils::getDownscaleModeAsText(DownscaleMode(m));
        EXPECT_TRUE(std::regex_match(name, form)) << m << " " << name;
        // insert reports false in second when the name is already in the set, so two modes sharing
        // a name fail here.
        EXPECT_TRUE(seen.insert(name).second) << name;
    }
}

TEST(Names, DebayerModesAndColorSpaces) {
    const char* debayer[] = {"ADA_1_HW", "ADA_2_SW", "ADA_3_HW", "ADA_3_SW", "ADA_5_HW", "ADA_5_SW"};
    // The position in the array is the numeric value of the mode, so reordering either the enum or
    // the table breaks the match.
    for (int m = 0; m < 6; ++m) EXPECT_STREQ(ArriRawUtils::getDeBayeringModeAsText(DeBayeringMode(m)), debayer[m]);
    const char* spaces[] = {"Video_ITU709",     "LogC_CameraNative",     "Video_P3",
                            "SceneLinear_Aces", "LogC_Film",             "LogC_WideGamut",
                            "LogC_Monochrome",  "Video_Monochrome",      "SceneLinear_WideGamut",
                            "SceneLinear_CameraNative", "Video_ITU2020", "Video_DCI_D60", "Video_DCI_D65"};
    for (int c = 0; c < 13; ++c) EXPECT_STREQ(ArriRawUtils::getColorSpaceAsText(ColorSpace(c)), spaces[c]);
    for (int bad : {-1, 6, 100})
        EXPECT_STREQ(ArriRawUtils::getDeBayeringModeAsText(DeBayeringMode(bad)), "UNKNOWN");
    for (int bad : {-1, 13, 255})
        EXPECT_STREQ(ArriRawUtils::getColorSpaceAsText(ColorSpace(bad)), "UNKNOWN");
}

TEST(NamesVersion, SaysWhatThisDecoderIs) {
    const ArriRawSDKVersion v = getArriRawSDKVersion();
    EXPECT_EQ(v.version, 8);
    // strnlen stops at the end of the array. A text without a terminator would give a length equal
    // to the array size, which the next check rejects.
    const std::string text(v.versionText, strnlen(v.versionText, sizeof v.versionText));
    EXPECT_LT(text.size(), sizeof v.versionText);
    EXPECT_NE(text.find("open ARRIRAW decoder 0.1"), std::string::npos) << text;
    EXPECT_NE(text.find("not the camera maker's SDK"), std::string::npos) << text;
    // The text sits at bytes 16..271 of the record, as hosts that copy the record expect.
    EXPECT_EQ(reinterpret_cast<const char*>(&v) + 16, v.versionText);
}

TEST(NamesErrorValue, CopiesItsMessageAndCutsLongOnes) {
    const ErrorValue ok;
    EXPECT_FALSE(ok.isError());
    EXPECT_STREQ(ok.message(), "");
    // Of the 2000 characters 511 must survive, and the copy has to carry the cut text along with
    // the error state.
    const ErrorValue e = ErrorValue::failure(std::string(2000, 'x'));
    const ErrorValue copy = e;
    EXPECT_TRUE(copy.isError());
    EXPECT_EQ(std::string(copy.message()), std::string(511, 'x'));
}

} // namespace
