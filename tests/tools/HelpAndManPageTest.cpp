// ari --help, ari COMMAND --help, ari --version and the manual page tools/ari/ari.1, against the
// real binary: the page is checked against what each command declares and its choice lists
// against the tables the help is made from (read here in process), so it cannot fall behind.
#include <gtest/gtest.h>

#include <OpenEXR/OpenEXRConfig.h>
#include <OpenImageIO/imageio.h>

#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>

#include "AriProgram.h"
#include "ArriRaw/Version.h"
#include "make/MakeScenes.h"
#include "movie/MovieFormat.h"
#include "picture/OutputFormat.h"
#include "picture/FileOptions.h"
#include "render/CpuDispatch.h"
#include "TempFolder.h"

namespace ari::test {
namespace {

// The man page test asks each of these for its help, so a new command is checked against the page
// only once it is listed here.
const std::vector<std::string> commands = {"info", "convert", "settings", "make"};

// The options a command's help lists: the words before the description in each line of the
// options table ("--set NAME=VALUE", "-h [ --help ]"). (No std::regex: GCC 12 warns inside it
// under the sanitizers.)
std::set<std::string> helpOptions(const std::string& help)
{
    std::set<std::string> options;
    // If the help has no options heading, find() gives npos and substr() throws, so the test fails
    // instead of seeing an empty table.
    std::istringstream lines(help.substr(help.find("\noptions:\n")));
    for (std::string line; std::getline(lines, line);) {
        // rfind() at position 0 is a starts-with test. Deeper indented lines, such as a wrapped
        // description, do not match and are skipped.
        if (line.rfind("  -", 0) != 0) continue;
        // The search for the gap starts at 2, past the line's own indent. Without a gap find()
        // gives npos and the whole line is taken.
        std::istringstream names(line.substr(0, line.find("  ", 2)));
        // For "-h [ --help ]" this keeps "-h" and "--help": the brackets do not start with a dash,
        // nor does a value name such as PATH.
        for (std::string word; names >> word;)
            if (word.size() > 1 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word.back())))
                options.insert(word);
    }
    return options;
}

// `option` as roff writes it (every '-' as "\-"), as a word of its own.
bool pageNamesOption(const std::string& page, const std::string& option)
{
    // "--set" becomes "\-\-set", which is the form searched for in the page source.
    std::string escaped;
    for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    // A rejected hit moves the search on by one character, so an option found first inside a
    // longer word can still be found later by itself.
    for (std::size_t at = page.find(escaped); at != std::string::npos; at = page.find(escaped, at + 1)) {
        const char before = at == 0 ? '\n' : page[at - 1];
        const std::size_t after = at + escaped.size();
        const char next = after < page.size() ? page[after] : '\n';
        // A backslash after the match means the name goes on: "\-\-frame" must not be satisfied by
        // "\-\-frame\-offset". The start and end of the page count as line breaks.
        if ((before == '\n' || before == ' ' || before == '"') && !std::isalnum(static_cast<unsigned char>(next)) && next != '\\')
            return true;
    }
    return false;
}

// The entry of the page whose tag line is `tag` (".BI \\-d \" TYPE\""), up to the next entry or
// section, as the text it reads: its lines joined by spaces, roff's "\\-" as "-".
std::string pageEntry(const std::string& page, const std::string& tag)
{
    const std::size_t start = page.find("\n" + tag + "\n");
    if (start == std::string::npos) return "";
    std::size_t end = page.size();
    for (const char* next : {"\n.TP\n", "\n.SH ", "\n.PP\n"}) end = std::min(end, page.find(next, start + 1));
    std::string text;
    for (std::size_t at = start + 1; at < end; ++at) {
        if (page.compare(at, 2, "\\-") == 0) {
            text += '-';
            ++at;
        } else {
            text += page[at] == '\n' ? ' ' : page[at];
        }
    }
    return text;
}

TEST(CommandHelp, EachCommandPrintsItsOwnOptionsAndNothingRuns)
{
    struct Case {
        std::string command;
        std::vector<std::string> words;  // after the command; OUT is made in the temp folder
        std::string ownOption;
        bool takesSet;
    };
    const testsupport::TempFolder folder;
    // The name has no extension because the cases add their own. The last check of the loop looks
    // for both outputs in each round.
    const std::string out = folder.file("out");
    const std::vector<Case> cases = {
        {"info", {"--help", "missing.ari"}, "--json", true},
        {"convert", {"missing.ari", out + ".exr", "-h"}, "--review", true},
        {"settings", {"--list", "--help"}, "--list", true},
        // --help counts wherever it is, even where a value is due.
        {"make", {"--camera", "--help", out + ".ari"}, "--scene NAME", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        std::vector<std::string> words{"--plugin", "/nonexistent/io_ari.so", c.command};
        words.insert(words.end(), c.words.begin(), c.words.end());
        const auto result = runAri(words, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");  // the missing plug-in was never loaded
        EXPECT_EQ(result.out.rfind("usage:\n  ari " + c.command + " ", 0), 0u) << result.out;
        // The line break and indent tie the match to the start of a table line, and the trailing
        // space keeps a longer option name from matching.
        EXPECT_NE(result.out.find("\n  " + c.ownOption + " "), std::string::npos) << result.out;
        EXPECT_NE(result.out.find("\n  --plugin PATH "), std::string::npos);
        // Compared with takesSet in both directions: make fails here if its help starts to list
        // --set.
        EXPECT_EQ(result.out.find("\n  --set NAME=VALUE ") != std::string::npos, c.takesSet);
        EXPECT_FALSE(std::filesystem::exists(out + ".exr") || std::filesystem::exists(out + ".ari"));
    }
}

TEST(CommandHelp, ProgramHelpNamesVersionAndCommandHelp)
{
    // This output is also the reference text for the unknown command checks below.
    const auto result = runAri({"--help"}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out.rfind("usage: ari COMMAND [--plugin PATH] [options]\n  ari info ", 0), 0u);
    EXPECT_NE(result.out.find("\n  ari --version\n"), std::string::npos);
    EXPECT_NE(result.out.find("\n  ari COMMAND --help\n"), std::string::npos);
    // An unknown command still gets the program's help, and a usage error too (on stderr).
    EXPECT_EQ(runAri({"bogus", "--help"}, cleanEnvironment).out, result.out);
    const auto wrong = runAri({"bogus"}, cleanEnvironment);
    EXPECT_EQ(wrong.exitCode, 2);
    // The whole of stderr is compared: one line with the reason, then the program help unchanged.
    EXPECT_EQ(wrong.err, "ari: unknown command 'bogus'\n" + result.out);
}

// The reason comes first and then only the command's own usage, not every command's.
TEST(CommandHelp, AUsageErrorGivesItsReasonThenTheCommandsOwnUsage)
{
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        const auto wrong = runAri({command, "--bogus"}, cleanEnvironment);
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.err.rfind("ari: unknown option --bogus\nusage:\n  ari " + command + " ", 0), 0u) << wrong.err;
        for (const std::string& other : commands)
            EXPECT_TRUE(other == command || wrong.err.find("  ari " + other + " ") == std::string::npos) << wrong.err;
        const std::string pointer = "Run 'ari " + command + " --help' for its options.\n";
        EXPECT_TRUE(wrong.err.ends_with(pointer)) << wrong.err;
    }
}

TEST(Version, NamesTheVersionsTheLibrariesAnswer)
{
    const int oiio = OIIO::openimageio_version();
    const std::string oiioText =
        std::to_string(oiio / 10000) + "." + std::to_string(oiio / 100 % 100) + "." + std::to_string(oiio % 100);
    const std::string cpu = ArriRaw::render::cpuHasAvx2() ? "AVX2 and F16C (the decoder's AVX2 kernels)"
                                                           : "no AVX2 (the decoder's baseline kernels)";
    // OpenImageIO programs do not find the plug-in beside ari's reader unless told where it is.
    Environment noSearchPath = cleanEnvironment;
    noSearchPath["OIIO_LIBRARY_PATH"] = std::nullopt;
    noSearchPath["LD_LIBRARY_PATH"] = std::nullopt;
    const std::string folder = std::filesystem::path(ARI_PROGRAM_PATH).parent_path().string();
    const auto result = runAri({"--version"}, noSearchPath);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, std::string("ari ") + ARI_PROJECT_VERSION + "\n" +
                              "decoder: " + ArriRaw::getArriRawSDKVersion().versionText + "\n" +
                              "CPU features: " + cpu + "\n" + "OpenImageIO: " + oiioText + "\n" +
                              "OpenImageIO plug-in: " + folder + "/ari.imageio.so (OpenImageIO programs use it only with " +
                              "OIIO_LIBRARY_PATH=" + folder + ", which is not set: they read .ari through LibRaw)\n" +
                              "OpenEXR: " + OPENEXR_VERSION_STRING + " (built against)\n");
    Environment searchPath = noSearchPath;
    searchPath["OIIO_LIBRARY_PATH"] = "/nonexistent:" + folder + "/";
    EXPECT_NE(runAri({"--version"}, searchPath)
                  .out.find("\nOpenImageIO plug-in: " + folder +
                            "/ari.imageio.so (OpenImageIO programs find it through OIIO_LIBRARY_PATH)\n"),
              std::string::npos);

    // Without the OpenImageIO module the rest is still reported, and why OpenImageIO's is not.
    Environment noWriter = cleanEnvironment;
    noWriter["ARI_OIIO_MODULE"] = "/nonexistent/ari_oiio.so";
    const auto without = runAri({"--version"}, noWriter);
    EXPECT_EQ(without.exitCode, 0);
    EXPECT_NE(without.out.find("\nOpenImageIO: unavailable (cannot load the OpenImageIO module /nonexistent/ari_oiio.so"),
              std::string::npos)
        << without.out;
    EXPECT_NE(without.out.find("\nOpenEXR: "), std::string::npos);
}

TEST(ManPage, NamesEveryOptionOfEveryCommand)
{
    const std::string page = readText(ARI_MAN_PAGE);
    for (const std::string& command : commands) {
        const auto help = runAri({command, "--help"}, cleanEnvironment);
        ASSERT_EQ(help.exitCode, 0) << command;
        const std::set<std::string> options = helpOptions(help.out);
        // Guards the loop below, which would pass without checking anything if the parser returned
        // an empty set.
        EXPECT_TRUE(options.count("--plugin")) << command << ": the help's table was not read";
        for (const std::string& option : options)
            EXPECT_TRUE(pageNamesOption(page, option)) << "ari " << command << " " << option << " is not in ari.1";
    }
    // Checked by itself, because the loop above takes its options from the commands' own help.
    EXPECT_TRUE(pageNamesOption(page, "--version"));
}

TEST(ManPage, NamesEverySettingAndExitStatus)
{
    const std::string page = readText(ARI_MAN_PAGE);
    const auto list = runAri({"settings", "--list"}, cleanEnvironment);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    // An empty list would let the loop below pass without a single check.
    ASSERT_FALSE(list.outLines().empty());
    for (const std::string& line : list.outLines()) {
        const std::string name = line.substr(0, line.find(' '));
        // The name must fill its .B line, so a setting whose name merely begins another's is not
        // taken as documented.
        EXPECT_NE(page.find("\n.B " + name + "\n"), std::string::npos) << "setting " << name << " is not in ari.1";
    }
    const std::size_t exitStatus = page.find("\n.SH EXIT STATUS\n");
    ASSERT_NE(exitStatus, std::string::npos);
    // The search for the next heading starts one character on, so as not to find this one again.
    // If the section is the last, npos makes the length huge and substr() stops at the end of the
    // page.
    const std::string section = page.substr(exitStatus, page.find("\n.SH ", exitStatus + 1) - exitStatus);
    for (const char* status : {"0", "1", "2"}) EXPECT_NE(section.find(std::string("\n.B ") + status + "\n"), std::string::npos);
}

// The help's choice lists are made from the code's tables; the page states them by hand, so it
// must state each one as the table has it, in the form the help gives.
TEST(ManPage, StatesEveryChoiceListAsTheTablesHaveIt)
{
    const std::string page = readText(ARI_MAN_PAGE);
    const std::vector<std::pair<std::string, std::string>> lists = {
        {".BI \\-d \" TYPE\"", ari::sampleTypeChoices()},
        {".BI \\-\\-compression \" NAME\"", ari::compressionChoicesOfEveryFormat()},
        {".BI \\-\\-quality \" N\"", "jpg: 1 to 100 (default " + std::to_string(ari::defaultJpegQuality) + ")"},
        {".BI \\-\\-quality \" N\"", ari::movieQualityChoices()},
        {".BI \\-\\-codec \" NAME\"", ari::movieCodecChoices()},
        {".BI \\-\\-scene \" NAME\"", ari::makeSceneNames(", ") + "; default " + ari::defaultMakeScene().name},
    };
    for (const auto& [tag, list] : lists) {
        const std::string entry = pageEntry(page, tag);
        EXPECT_NE(entry, "") << tag << " is not in ari.1";
        EXPECT_NE(entry.find(list), std::string::npos) << tag << " in ari.1 does not say\n  " << list << "\nbut\n  " << entry;
    }
    // Every format and container by its usual extension, in italics (".I .mov" or ".IR .exr ,").
    const auto namesExtension = [&page](const std::string& extension) {
        return page.find("\n.I ." + extension + "\n") != std::string::npos ||
               page.find("\n.IR ." + extension + " ") != std::string::npos;
    };
    for (const ari::FileFormat format : ari::fileFormats())
        EXPECT_TRUE(namesExtension(ari::extensionsOf(format).front())) << ari::extensionsOf(format).front();
    for (const ari::MovieContainer container : ari::movieContainers())
        EXPECT_TRUE(namesExtension(ari::movieContainerExtension(container))) << ari::movieContainerExtension(container);

    // Every number setting with its range, as `ari settings --list` prints it from its table.
    const auto list = runAri({"settings", "--list"}, cleanEnvironment);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    for (const std::string& line : list.outLines()) {
        if (line.find(" (name): ") != std::string::npos) continue;  // the reader's own name lists
        const std::string name = line.substr(0, line.find(' '));
        const std::string range = line.substr(line.find("): ") + 3);
        EXPECT_NE(pageEntry(page, ".B " + name).find(range), std::string::npos) << "ari.1 does not give " << line;
    }
}

TEST(ManPage, RendersWithoutWarnings)
{
    // -z drops the rendered text and -ww turns all warnings on. Warnings alone need not change
    // groff's exit code, so stderr has to be empty as well.
    const auto result = testsupport::runProgram({"groff", "-man", "-Tutf8", "-ww", "-z", ARI_MAN_PAGE});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
}

} // namespace
} // namespace ari::test
