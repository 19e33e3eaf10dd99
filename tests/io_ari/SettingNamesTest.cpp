// The three value-name tables, both directions, through the real plug-in's string setter and
// getter.
#include <array>
#include <string>

#include "PluginFixture.h"

namespace ioari::test {
namespace {

// The down-scale names by number: the reader must report exactly these.
const std::array<const char*, 109> downscaleNames = {
    "NATIVE_3414PX", "NATIVE_2880PX", "NATIVE_2868PX", "NATIVE_2578PX", "NATIVE_6560PX", "NATIVE_5120PX",
    "NATIVE_4320PX", "NATIVE_3168PX", "NATIVE_3424PX", "NATIVE_2592PX", "NATIVE_3200PX", "NATIVE_1920PX",
    "SD_FROM_2880PX",
    "HD_1_78_FROM_3414PX", "HD_1_85_FROM_3414PX", "HD_2_39_FROM_3414PX", "HD_1_78_FROM_2880PX",
    "HD_2_39_FROM_2880PX", "HD_2_39_FROM_2578PX", "HD_FROM_2880PX", "HD_FROM_6560PX", "HD_2_39_FROM_6560PX",
    "HD_1_85_FROM_6560PX", "HD_1_78_FROM_6560PX", "HD_FROM_5120PX", "HD_2_39_FROM_5120PX", "HD_1_85_FROM_5120PX",
    "HD_1_78_FROM_5120PX", "HD_FROM_4320PX", "HD_2_39_FROM_4320PX", "HD_1_85_FROM_4320PX", "HD_1_78_FROM_4320PX",
    "HD_FROM_3168PX", "HD_FROM_3200PX", "HD_FROM_1920PX",
    "TWO_K_1_78_FROM_3414PX", "TWO_K_DCI_1_85_FROM_3414PX", "TWO_K_1_85_FROM_3414PX", "TWO_K_2_39_FROM_3414PX",
    "TWO_K_FROM_2880PX", "TWO_K_FROM_2868PX", "TWO_K_1_78_FROM_2880PX", "TWO_K_1_78_FROM_2868PX",
    "TWO_K_2_39_FROM_2880PX", "TWO_K_DCI_1_85_FROM_2880PX", "TWO_K_2_39_FROM_2578PX", "TWO_K_FROM_6560PX",
    "TWO_K_2_39_FROM_6560PX", "TWO_K_1_85_FROM_6560PX", "TWO_K_DCI_1_85_FROM_6560PX", "TWO_K_1_78_FROM_6560PX",
    "TWO_K_FROM_5120PX", "TWO_K_2_39_FROM_5120PX", "TWO_K_1_85_FROM_5120PX", "TWO_K_DCI_1_85_FROM_5120PX",
    "TWO_K_1_78_FROM_5120PX", "TWO_K_FROM_4320PX", "TWO_K_2_39_FROM_4320PX", "TWO_K_1_85_FROM_4320PX",
    "TWO_K_DCI_1_85_FROM_4320PX", "TWO_K_1_78_FROM_4320PX", "TWO_K_FROM_3168PX", "TWO_K_FROM_3200PX",
    "QUAD_HD_1_85_FROM_3414PX", "QUAD_HD_2_39_FROM_3414PX", "QUAD_HD_2_39_FROM_2880PX", "QUAD_HD_2_39_FROM_2578PX",
    "QUAD_HD_FROM_2880PX", "QUAD_HD_FROM_6560PX", "QUAD_HD_2_39_FROM_6560PX", "QUAD_HD_1_85_FROM_6560PX",
    "QUAD_HD_1_78_FROM_6560PX", "QUAD_HD_FROM_5120PX", "QUAD_HD_2_39_FROM_5120PX", "QUAD_HD_1_85_FROM_5120PX",
    "QUAD_HD_1_78_FROM_5120PX", "QUAD_HD_FROM_4320PX", "QUAD_HD_2_39_FROM_4320PX", "QUAD_HD_1_85_FROM_4320PX",
    "QUAD_HD_1_78_FROM_4320PX", "QUAD_HD_FROM_3168PX", "QUAD_HD_FROM_3200PX",
    "FOUR_K_DCI_1_78_FROM_3414PX", "FOUR_K_1_78_FROM_3414PX", "FOUR_K_DCI_1_85_FROM_3414PX",
    "FOUR_K_1_85_FROM_3414PX", "FOUR_K_2_39_FROM_3414PX", "FOUR_K_DCI_1_78_FROM_2880PX",
    "FOUR_K_DCI_1_85_FROM_2880PX", "FOUR_K_2_39_FROM_2880PX", "FOUR_K_2_39_FROM_2578PX", "FOUR_K_FROM_2880PX",
    "FOUR_K_FROM_6560PX", "FOUR_K_2_39_FROM_6560PX", "FOUR_K_1_85_FROM_6560PX", "FOUR_K_DCI_1_85_FROM_6560PX",
    "FOUR_K_1_78_FROM_6560PX", "FOUR_K_FROM_5120PX", "FOUR_K_2_39_FROM_5120PX", "FOUR_K_1_85_FROM_5120PX",
    "FOUR_K_DCI_1_85_FROM_5120PX", "FOUR_K_1_78_FROM_5120PX", "FOUR_K_FROM_4320PX", "FOUR_K_2_39_FROM_4320PX",
    "FOUR_K_1_85_FROM_4320PX", "FOUR_K_DCI_1_85_FROM_4320PX", "FOUR_K_1_78_FROM_4320PX", "FOUR_K_FROM_3168PX",
    "FOUR_K_FROM_3200PX",
};

// The written text goes through the string setter and readBack is what the getter must then
// report. The two differ when an alias or a prefixed name is written: "CAMERA" is reported as
// "ADA_1_HW".
struct NameCase {
    const char* setting;
    const char* written;
    const char* readBack;
};

// Written value -> reported value. Short aliases and the ADA_3 pair, whose decoder numbers are
// crossed, must come back under the reader's own names.
const NameCase nameCases[] = {
    {"debayer", "ADA_1_HW", "ADA_1_HW"},
    {"debayer", "CAMERA", "ADA_1_HW"},
    {"debayer", "ADA_2_SW", "ADA_2_SW"},
    {"debayer", "AMC_1", "ADA_2_SW"},
    {"debayer", "ADA_3_SW", "ADA_3_SW"},
    {"debayer", "ADA_3", "ADA_3_SW"},
    {"debayer", "ADA_3_HW", "ADA_3_HW"},
    {"debayer", "ADA_HW", "ADA_3_HW"},
    {"debayer", "ADA_5_HW", "ADA_5_HW"},
    {"debayer", "ADA_5_SW", "ADA_5_SW"},
    {"debayer", "fast", "fast"},
    {"colorspace", "Video_ITU709", "Video_ITU709"},
    {"colorspace", "ITU709", "Video_ITU709"},
    {"colorspace", "LogC_CameraNative", "LogC_CameraNative"},
    {"colorspace", "CameraNative", "LogC_CameraNative"},
    {"colorspace", "Video_P3", "Video_P3"},
    {"colorspace", "P3", "Video_P3"},
    {"colorspace", "SceneLinear_Aces", "SceneLinear_Aces"},
    {"colorspace", "ACES", "SceneLinear_Aces"},
    {"colorspace", "LogC_Film", "LogC_Film"},
    {"colorspace", "Film", "LogC_Film"},
    {"colorspace", "LogC_WideGamut", "LogC_WideGamut"},
    {"colorspace", "WideGamut", "LogC_WideGamut"},
    {"colorspace", "LogC_Monochrome", "LogC_Monochrome"},
    {"colorspace", "Video_Monochrome", "Video_Monochrome"},
    {"colorspace", "SceneLinear_WideGamut", "SceneLinear_WideGamut"},
    {"colorspace", "SceneLinear_CameraNative", "SceneLinear_CameraNative"},
    {"colorspace", "Video_ITU2020", "Video_ITU2020"},
    {"colorspace", "Video_DCI_D60", "Video_DCI_D60"},
    {"colorspace", "Video_DCI_D65", "Video_DCI_D65"},
    {"downScaleMode", "ZZFOUR_K_DCI_1_78_FROM_3414PX", "FOUR_K_DCI_1_78_FROM_3414PX"},
};

// Setter and getter are tested as a pair, through the stored number. If only one of them swapped
// the crossed decoder numbers, "ADA_3" would come back as "ADA_3_HW" and not "ADA_3_SW".
TEST(SettingNames, WrittenNamesReadBackUnderTheReportedName)
{
    for (const auto& c : nameCases) {
        // A reader for each case, so a name that the setter ignores cannot pass on the value left
        // by the case before it.
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute(c.setting, c.written);
        EXPECT_EQ(reader->getStringAttribute(c.setting), c.readBack) << c.setting << " = " << c.written;
    }
}

// The position in the table is the mode's number, so a failure message names the mode. The single
// exception, mode 82, has a test of its own below.
TEST(SettingNames, EveryDownscaleNameButTheFourKDciOneRoundTrips)
{
    const auto reader = Plugin::instance().create();
    for (std::size_t n = 0; n < downscaleNames.size(); ++n) {
        // The setter does not take this mode under the name the getter reports, so writing it
        // would leave NATIVE_1920PX in place.
        if (n == 82) continue;
        // Puts the reader in a known state first: if the next name were ignored, NATIVE_1920PX
        // would be read back, whichever mode came before.
        reader->setStringAttribute("downScaleMode", "NATIVE_1920PX");
        reader->setStringAttribute("downScaleMode", downscaleNames[n]);
        EXPECT_EQ(reader->getStringAttribute("downScaleMode"), downscaleNames[n]) << "mode " << n;
    }
}

// Reported and accepted names differ for this mode: the getter gives FOUR_K_DCI_1_78_FROM_3414PX,
// while the setter wants it with ZZ in front. Code that copies settings from one reader to another
// by name would lose this one.
TEST(SettingNames, TheReportedNameOfMode82IsNotASetterName)
{
    const auto reader = Plugin::instance().create();
    // Any named mode would do as a starting point; it makes the ignored write below visible, since
    // the old name must still be there afterwards.
    reader->setStringAttribute("downScaleMode", "NATIVE_3200PX");
    reader->setStringAttribute("downScaleMode", "FOUR_K_DCI_1_78_FROM_3414PX");
    EXPECT_EQ(reader->getStringAttribute("downScaleMode"), "NATIVE_3200PX");
    reader->setStringAttribute("downScaleMode", "ZZFOUR_K_DCI_1_78_FROM_3414PX");
    // Writes the reported name back to the same reader. The setter does not know it and changes
    // nothing, so mode 82, stored by the line above, survives.
    reader->setStringAttribute("downScaleMode", reader->getStringAttribute("downScaleMode"));
    EXPECT_EQ(reader->getStringAttribute("downScaleMode"), "FOUR_K_DCI_1_78_FROM_3414PX");
}

// The later tests lean on these defaults: the rejected colour space names must leave
// LogC_WideGamut, and the rejected down-scale names must leave the empty answer.
TEST(SettingNames, ANewReaderReportsItsDefaultsAndLeavesTheUnsetDownscaleModeToTheBase)
{
    const auto reader = Plugin::instance().create();
    EXPECT_EQ(reader->getStringAttribute("debayer"), "ADA_5_SW");
    EXPECT_EQ(reader->getStringAttribute("colorspace"), "LogC_WideGamut");
    // 139 has no name: the base answers, and it has nothing stored under that name.
    EXPECT_EQ(reader->getStringAttribute("downScaleMode"), "");
}

// Names are matched whole and case-sensitively, with no trimming of blanks, and an unknown name is
// dropped without an exception.
TEST(SettingNames, ValuesThatAreNoExactSetterNameChangeNothing)
{
    // Near misses of real names: wrong case, a blank before or after, a missing last letter, and
    // the empty string. "Fast" and "FAST" stand beside the accepted "fast".
    const char* const notNames[] = {"ada_3_sw", " ADA_3_SW", "ADA_3_SW ", "", "ADA_3_S", "Fast", "FAST", "ADA"};
    for (const char* text : notNames) {
        const auto reader = Plugin::instance().create();
        // Differs from the default ADA_5_SW, so a fall back to the default would be noticed, and
        // from ADA_3_SW, which most of the texts resemble, so a loose match would be noticed too.
        reader->setStringAttribute("debayer", "ADA_3_HW");
        // A rejected value must leave no trace in the base class either. The last check of the
        // loop names the base explicitly, which skips the reader's own getter and looks at what
        // the base has stored.
        reader->setStringAttribute("debayer", text);
        EXPECT_EQ(reader->getStringAttribute("debayer"), "ADA_3_HW") << "'" << text << "'";
        // The setting name was the reader's, so the base never stored the text.
        EXPECT_EQ(reader->FrameBufferIO::getStringAttribute("debayer"), "") << "'" << text << "'";
    }
    // One reader is enough for the remaining names: none of them may change anything, so it should
    // still be in its default state at each step.
    const auto reader = Plugin::instance().create();
    // "ACES" is an accepted alias but "aces" and "Aces " are not. "LogC" is only the front part of
    // several names, and "Monochrome" ends two of them, LogC_Monochrome and Video_Monochrome.
    for (const char* text : {"aces", "Aces ", "Video_ITU709 ", "LogC", "Monochrome"}) {
        reader->setStringAttribute("colorspace", text);
        EXPECT_EQ(reader->getStringAttribute("colorspace"), "LogC_WideGamut") << "'" << text << "'";
    }
    // "NATIVE_1920" lacks the closing PX, so the start of a valid name is not enough here either.
    for (const char* text : {"native_1920px", "NATIVE_1920", "NATIVE_1920PX ", "UNKNOWN"}) {
        reader->setStringAttribute("downScaleMode", text);
        // Empty because the mode is still unset; had one of the texts been taken, a mode name
        // would be reported here.
        EXPECT_EQ(reader->getStringAttribute("downScaleMode"), "") << "'" << text << "'";
    }
}

} // namespace
} // namespace ioari::test
