// `ari settings` end to end: the real ari binary loading the real plug-in.
#include <gtest/gtest.h>

#include "AriProgram.h"

namespace ari::test {
namespace {

// Runs `ari settings` and compares the reader's state, printed as one line of JSON, with what this
// helper builds. State comes from the reader's defaults, then IOARI_ARGS, then the `--set` options
// in order; notes about values that convert and info refuse are expected on standard error without
// changing the exit code. Further tests cover `--list`, where the plug-in path is taken from, and
// the command lines that end with exit 2. The comparison is textual, so key order counts, and
// anamorphFactor is passed as text to fix how the number is written.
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
    // An untouched reader answers with values outside the ranges `--set` takes: sharpness -999
    // against 1 to 100, proxyFactor -1 against 0 to 3, iso 0 against 50 to 12800. That makes a
    // setting nobody has set visible in the later tests.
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
    // What is read back differs from what was set: ADA_HW becomes ADA_3_HW, ACES becomes
    // SceneLinear_Aces, proxyFactor 9 becomes 3 and enableColorimetricMode -1 becomes 1. Later
    // options win, so iso ends at 400 rather than 1600, and downsamplingSqueeze=1.25 replaces the
    // 2 given to anamorphFactor.
    EXPECT_EQ(result.lastOutLine(), settingsJson("ADA_3_HW", "SceneLinear_Aces", "HD_FROM_2880PX", "1.25", 20, 3, 400, 1));
    // The reader's own answers, and a note for each setting convert and info refuse.
    EXPECT_EQ(result.err,
              "ari: note: convert and info refuse --set proxyFactor=9: proxyFactor takes 0 (off) or 1 to 3\n"
              "ari: note: convert and info refuse --set enableColorimetricMode=-1: enableColorimetricMode takes 0 or 1\n"
              "DEPRECATION WARNING io_ari: Use option 'anamorphFactor' instead of 'downsamplingSqueeze'.\n");
}

TEST(SettingsCommand, IoariArgsApplyFirstAndThePluginsLinesComeBeforeTheJson)
{
    auto environment = cleanEnvironment;
    environment["IOARI_ARGS"] = "--iso=800 --nonsense";
    const auto result = runAri({"settings", "--set", "sharpness=3"}, environment);
    EXPECT_EQ(result.exitCode, 0);
    // One unknown option discards the whole variable: iso stays 0 although `--iso=800` came before
    // it. The `--set` still applies, giving sharpness 3, and the exit code stays 0.
    const std::vector<std::string> expected = {
        "ERROR: IOARI_ARGS: unrecognised option '--nonsense'",
        "ERROR: IOARI_ARGS = \"--iso=800 --nonsense\"",
        settingsJson("ADA_5_SW", "LogC_WideGamut", "", "0", 3, -1, 0, 0),
    };
    EXPECT_EQ(result.outLines(), expected);

    environment["IOARI_ARGS"] = "--iso=800 --debayer=fast";
    // With a valid variable, iso 800 and the debayer name hold alongside the `--set`. The name
    // `fast` is read back unchanged, while P3 comes back as Video_P3.
    EXPECT_EQ(runAri({"settings", "--set", "colorspace=P3"}, environment).lastOutLine(),
              settingsJson("fast", "Video_P3", "", "0", -999, -1, 800, 0));
}

TEST(SettingsCommand, UnknownNamesAreStringSettingsOfTheBase)
{
    // Setting names are case-sensitive, so ISO leaves iso at 0, and the unknown debayer name
    // leaves ADA_5_SW in place. Both are accepted with exit 0 here, where convert and info would
    // exit with 2.
    const auto result = runAri({"settings", "--set", "ISO=abc", "--set", "debayer=nonsense"}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.lastOutLine(), settingsJson("ADA_5_SW", "LogC_WideGamut", "", "0", -999, -1, 0, 0));
    // `rfind` with position 0 can match only at the start, so a result of 0 means the text begins
    // with this note.
    EXPECT_EQ(result.err.rfind("ari: note: convert and info refuse --set ISO=abc: the reader has no setting ISO; its settings "
                               "are: debayer, colorspace, ",
                               0),
              0u)
        << result.err;
    // The newlines at both ends tie the note to a line of its own and make `fast` the last name in
    // the list.
    EXPECT_NE(result.err.find("\nari: note: convert and info refuse --set debayer=nonsense: 'nonsense' is not one of the "
                              "debayer names: ADA_1_HW, CAMERA, ADA_2_SW, AMC_1, ADA_3_SW, ADA_3, ADA_3_HW, ADA_HW, ADA_5_HW, "
                              "ADA_5_SW, fast\n"),
              std::string::npos)
        << result.err;
}

TEST(SettingsCommand, ListShowsEverySettingWithItsValues)
{
    const auto result = runAri({"settings", "--list"}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.outLines();
    // Fatal, because the lines are indexed below: three settings with names, then eight with
    // numbers.
    ASSERT_EQ(lines.size(), 11u) << result.out;
    EXPECT_EQ(lines[0], "debayer (name): ADA_1_HW, CAMERA, ADA_2_SW, AMC_1, ADA_3_SW, ADA_3, ADA_3_HW, ADA_HW, ADA_5_HW, ADA_5_SW, fast");
    EXPECT_EQ(lines[1], "colorspace (name): Video_ITU709, LogC_CameraNative, Video_P3, SceneLinear_Aces, LogC_Film, "
                        "LogC_WideGamut, LogC_Monochrome, Video_Monochrome, SceneLinear_WideGamut, SceneLinear_CameraNative, "
                        "Video_ITU2020, Video_DCI_D60, Video_DCI_D65, ITU709, CameraNative, P3, ACES, Film, WideGamut");
    EXPECT_EQ(lines[2].rfind("downScaleMode (name): NATIVE_3414PX, ", 0), 0u) << lines[2];
    // The leading comma and space make this a complete start of an entry after the first one. The
    // other modes between are not compared.
    EXPECT_NE(lines[2].find(", ZZFOUR_K_DCI_1_78_FROM_3414PX"), std::string::npos) << lines[2];
    const std::vector<std::string> numbers(lines.begin() + 3, lines.end());
    EXPECT_EQ(numbers, (std::vector<std::string>{
                           "anamorphFactor (number): 0 (the file's lens squeeze) or 0.5 to 4",
                           "downsamplingSqueeze (number): 0 (the file's lens squeeze) or 0.5 to 4",
                           "sharpness (integer): 1 to 100",
                           "downsamplingCrispness (integer): 1 to 100",
                           "proxyFactor (integer): 0 (off) or 1 to 3",
                           "iso (integer): 50 to 12800",
                           "enableColorimetricMode (integer): 0 or 1",
                           "maxImageMB (integer): 1 to 2147483647",
                       }));
}

TEST(SettingsCommand, ThePluginPathComesFromTheOptionThenTheEnvironment)
{
    auto environment = cleanEnvironment;
    // The bad path stays in the environment for all three runs, so the two that succeed prove that
    // the option overrides the variable, both after the command and before it.
    environment["IOARI_PLUGIN"] = "/nonexistent/io_ari.so";
    const auto missing = runAri({"settings"}, environment);
    // A plug-in that cannot be loaded is a failure of the run, exit 1, not a usage error, exit 2.
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("/nonexistent/io_ari.so"), std::string::npos) << missing.err;
    const auto explicitPath = runAri({"settings", "--plugin", IOARI_PLUGIN_PATH}, environment);
    EXPECT_EQ(explicitPath.exitCode, 0) << explicitPath.err;
    const auto beforeTheCommand = runAri({"--plugin=" IOARI_PLUGIN_PATH, "settings"}, environment);
    EXPECT_EQ(beforeTheCommand.exitCode, 0) << beforeTheCommand.err;
}

TEST(SettingsCommand, UsageErrorsExitWithTwo)
{
    // These are malformed command lines, unlike out-of-range values such as proxyFactor=9, which
    // this command passes to the reader. 99999999999 does not fit in a 32-bit integer, `12x` has
    // text after its digits, `=5` lacks a name, and the last case gives an option but no command.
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
        // Joins the words to label a failure; the case without arguments has an empty label.
        std::string shown;
        for (const auto& word : arguments) shown += word + " ";
        EXPECT_EQ(result.exitCode, 2) << shown;
        // Standard output must stay empty, so a script reading the JSON gets nothing from a
        // mistyped command.
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.err, "") << shown;
    }
}

} // namespace
} // namespace ari::test
