// `ari settings` end to end: the real ari binary loading the real plug-in.
#include <gtest/gtest.h>

#include "AriProgram.h"

namespace ari::test {
namespace {

std::string settingsJson(const std::string& debayer, const std::string& colorspace, const std::string& downScaleMode,
                         const std::string& anamorphFactor, int sharpness, int proxyFactor, int iso, int colorimetric)
{
    return "{\"debayer\":\"" + debayer + "\",\"colorspace\":\"" + colorspace + "\",\"downScaleMode\":\"" + downScaleMode +
           "\",\"anamorphFactor\":" + anamorphFactor + ",\"sharpness\":" + std::to_string(sharpness) +
           ",\"proxyFactor\":" + std::to_string(proxyFactor) + ",\"iso\":" + std::to_string(iso) +
           ",\"enableColorimetricMode\":" + std::to_string(colorimetric) + "}";
}

TEST(SettingsCommand, ANewReaderFindsThePluginBesideAri)
{
    const auto result = runAri({"settings"}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.outLines(),
              std::vector<std::string>{settingsJson("ADA_5_SW", "LogC_WideGamut", "", "0", -999, -1, 0, 0)});
    EXPECT_EQ(result.err, "");
}

TEST(SettingsCommand, SetsGoThroughTheSetterOfTheirKindInOrder)
{
    const auto result = runAri({"settings", "--set", "debayer=ADA_HW", "--set=colorspace=ACES",
                                "--set", "downScaleMode=HD_FROM_2880PX", "--set", "proxyFactor=9", "--set", "iso=1600",
                                "--set", "sharpness=20", "--set", "enableColorimetricMode=-1", "--set",
                                "anamorphFactor=2", "--set", "downsamplingSqueeze=1.25", "--set", "iso=400"},
                               cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.lastOutLine(), settingsJson("ADA_3_HW", "SceneLinear_Aces", "HD_FROM_2880PX", "1.25", 20, 3, 400, 1));
    EXPECT_EQ(result.err, "DEPRECATION WARNING io_ari: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'.\n");
}

TEST(SettingsCommand, IoariArgsApplyFirstAndThePluginsLinesComeBeforeTheJson)
{
    auto environment = cleanEnvironment;
    environment["IOARI_ARGS"] = "--iso=800 --nonsense";
    const auto result = runAri({"settings", "--set", "sharpness=3"}, environment);
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<std::string> expected = {
        "ERROR: IOARI_ARGS: unrecognised option '--nonsense'",
        "ERROR: IOARI_ARGS = \"--iso=800 --nonsense\"",
        settingsJson("ADA_5_SW", "LogC_WideGamut", "", "0", 3, -1, 0, 0),
    };
    EXPECT_EQ(result.outLines(), expected);

    environment["IOARI_ARGS"] = "--iso=800 --debayer=fast";
    EXPECT_EQ(runAri({"settings", "--set", "colorspace=P3"}, environment).lastOutLine(),
              settingsJson("fast", "Video_P3", "", "0", -999, -1, 800, 0));
}

TEST(SettingsCommand, UnknownNamesAreStringSettingsOfTheBase)
{
    const auto result = runAri({"settings", "--set", "ISO=abc", "--set", "debayer=nonsense"}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.lastOutLine(), settingsJson("ADA_5_SW", "LogC_WideGamut", "", "0", -999, -1, 0, 0));
}

TEST(SettingsCommand, ThePluginPathComesFromTheOptionThenTheEnvironment)
{
    auto environment = cleanEnvironment;
    environment["IOARI_PLUGIN"] = "/nonexistent/io_ari.so";
    const auto missing = runAri({"settings"}, environment);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/io_ari.so"), std::string::npos) << missing.err;
    const auto explicitPath = runAri({"settings", "--plugin", IOARI_PLUGIN_PATH}, environment);
    EXPECT_EQ(explicitPath.exitCode, 0) << explicitPath.err;
    const auto beforeTheCommand = runAri({"--plugin=" IOARI_PLUGIN_PATH, "settings"}, environment);
    EXPECT_EQ(beforeTheCommand.exitCode, 0) << beforeTheCommand.err;
}

TEST(SettingsCommand, UsageErrorsExitWithTwo)
{
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate"},
        {"settings", "--set"},
        {"settings", "--set", "iso"},
        {"settings", "--set", "=5"},
        {"settings", "--set", "iso=12x"},
        {"settings", "--set", "iso=99999999999"},
        {"settings", "--set", "iso="},
        {"settings", "--set", "anamorphFactor=wide"},
        {"settings", "--verbose"},
        {"settings", "file.ari"},
        {"--plugin", IOARI_PLUGIN_PATH},
    };
    for (const auto& arguments : bad) {
        const auto result = runAri(arguments, cleanEnvironment);
        std::string shown;
        for (const auto& word : arguments) shown += word + " ";
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.err, "") << shown;
    }
}

} // namespace
} // namespace ari::test
