// `--set` checked by ari convert and ari info against the reader's own tables before anything is
// read or written: the real binary, the real plug-in, and its name lists asked of it here too.
#include <filesystem>

#include <gtest/gtest.h>

#include "AriProgram.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/PluginLoader.h"
#include "TempFolder.h"

namespace ari::test {
namespace {

// Passes --set values to convert and info and checks which are refused, with what message, and
// that a refusal leaves no file behind. The refusal cases build their messages from this list of
// settings and from the name lists readerList() asks of the plug-in, so a changed name table needs
// no edit here, while a new or moved setting does. SetUp makes the one small input that the
// commands run on, and filesInFolder() shows whether anything has joined it.
const std::string settingNames = "debayer, colorspace, downScaleMode, anamorphFactor, downsamplingSqueeze, sharpness, "
                                 "downsamplingCrispness, proxyFactor, iso, enableColorimetricMode, maxImageMB";

// The plug-in is loaded at the first call and stays loaded for later ones, while each call creates
// a reader just for its question. The answer is returned as a string of its own, so it outlives
// that reader.
std::string readerList(const char* setting)
{
    static PluginLoader plugin(IOARI_PLUGIN_PATH);
    return plugin.create()->getStringAttribute(setting);
}

class SettingCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        input_ = folder_.file("in.ari");
        const auto made = runAri({"make", "--width", "64", "--height", "36", input_}, cleanEnvironment);
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // Counts the entries directly in the folder, without going into subfolders. The iterator
    // leaves out "." and "..", so a folder with only the input gives 1.
    std::size_t filesInFolder() const
    {
        const std::filesystem::directory_iterator all(folder_.file(""));
        return static_cast<std::size_t>(std::distance(begin(all), end(all)));
    }

    testsupport::TempFolder folder_;
    std::string input_;
};

TEST_F(SettingCheck, ARefusedSettingIsAUsageErrorNamingItsChoicesAndNothingIsWritten)
{
    struct Case {
        std::string setting, message;
    };
    // Names have to match in case too: Sharpness and logc_widegamut are refused. Numbers are tried
    // just outside their range, such as 49 and 12801 for an iso of 50 to 12800. nan has its own
    // case because it compares false with both limits, so a test for "too small or too large"
    // alone would let it through.
    const std::vector<Case> cases = {
        {"Sharpness=20", "the reader has no setting Sharpness; its settings are: " + settingNames},
        {"downsamplingFactor=2", "the reader has no setting downsamplingFactor; its settings are: " + settingNames},
        {"debayer=ada_5_sw", "'ada_5_sw' is not one of the debayer names: " + readerList("debayerNames")},
        {"colorspace=logc_widegamut", "'logc_widegamut' is not one of the colorspace names: " + readerList("colorspaceNames")},
        {"colorspace=", "'' is not one of the colorspace names: " + readerList("colorspaceNames")},
        {"downScaleMode=HD_FROM_9999PX",
         "'HD_FROM_9999PX' is not one of the downScaleMode names: " + readerList("downScaleModeNames")},
        // Mode 82 is taken only under its prefixed name.
        {"downScaleMode=FOUR_K_DCI_1_78_FROM_3414PX",
         "'FOUR_K_DCI_1_78_FROM_3414PX' is not one of the downScaleMode names: " + readerList("downScaleModeNames")},
        {"sharpness=0", "sharpness takes 1 to 100"},
        {"sharpness=101", "sharpness takes 1 to 100"},
        {"downsamplingCrispness=0", "downsamplingCrispness takes 1 to 100"},
        {"iso=49", "iso takes 50 to 12800"},
        {"iso=12801", "iso takes 50 to 12800"},
        {"iso=0", "iso takes 50 to 12800"},
        {"anamorphFactor=0.4", "anamorphFactor takes 0 (the file's lens squeeze) or 0.5 to 4"},
        {"anamorphFactor=4.01", "anamorphFactor takes 0 (the file's lens squeeze) or 0.5 to 4"},
        {"anamorphFactor=nan", "anamorphFactor takes 0 (the file's lens squeeze) or 0.5 to 4"},
        {"downsamplingSqueeze=-1", "downsamplingSqueeze takes 0 (the file's lens squeeze) or 0.5 to 4"},
        {"proxyFactor=4", "proxyFactor takes 0 (off) or 1 to 3"},
        {"proxyFactor=-1", "proxyFactor takes 0 (off) or 1 to 3"},
        {"enableColorimetricMode=2", "enableColorimetricMode takes 0 or 1"},
        {"maxImageMB=0", "maxImageMB takes 1 to 2147483647"},
    };
    const std::string output = folder_.file("out.exr");
    for (const auto& c : cases) {
        // Both commands must give the same first line, which shows that the check does not depend
        // on there being an output.
        for (const std::vector<std::string>& command : {std::vector<std::string>{"convert", "--set", c.setting, input_, output},
                                                        std::vector<std::string>{"info", "--set", c.setting, input_}}) {
            const auto result = runAri(command, cleanEnvironment);
            EXPECT_EQ(result.exitCode, 2) << command[0] << " " << c.setting;
            const auto lines = testsupport::splitLines(result.err);
            ASSERT_FALSE(lines.empty()) << c.setting;
            // Only the first line is compared in full; more text may follow it on stderr.
            EXPECT_EQ(lines.front(), "ari: --set " + c.setting + ": " + c.message) << command[0];
            EXPECT_EQ(result.out, "") << command[0] << " " << c.setting;
        }
    }
    // Counted once after all the cases: a single convert that had created its output, or left a
    // temporary file, would make it 2.
    EXPECT_EQ(filesInFolder(), 1u);  // the input alone
}

TEST_F(SettingCheck, EveryValueInRangeOrInTheTablesIsTaken)
{
    // The limits themselves are taken, the other side of the refused cases: 1 and 100 for
    // sharpness, 50 and 12800 for iso. 0 is valid for anamorphFactor although it lies below 0.5,
    // as it has a meaning of its own.
    for (const char* setting :
         {"sharpness=1", "sharpness=100", "iso=50", "iso=12800", "anamorphFactor=0", "anamorphFactor=0.5", "anamorphFactor=4",
          "proxyFactor=0", "proxyFactor=3", "enableColorimetricMode=1", "maxImageMB=1", "debayer=fast", "debayer=CAMERA",
          "colorspace=ACES", "colorspace=Video_DCI_D65", "downScaleMode=ZZFOUR_K_DCI_1_78_FROM_3414PX"}) {
        const auto result = runAri({"info", "--set", setting, input_}, cleanEnvironment);
        // Taken: the file is probed (a mode this file's area cannot render fails the probe, exit 1).
        EXPECT_NE(result.exitCode, 2) << setting << "\n" << result.err;
        // A refusal names the option on stderr, so its absence shows that a failure here, if there
        // is one, comes from a later step.
        EXPECT_EQ(result.err.find("--set"), std::string::npos) << setting << "\n" << result.err;
    }
    // Two settings in one command, carried through a whole conversion and not just a probe.
    const auto converted = runAri({"convert", "-q", "--set", "iso=1600", "--set", "debayer=ADA_3_HW", input_, folder_.file("o.exr")},
                                  cleanEnvironment);
    EXPECT_EQ(converted.exitCode, 0) << converted.err;
}

} // namespace
} // namespace ari::test
