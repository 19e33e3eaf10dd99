// The top README's "From Python" snippet, cut from README.md between its marker comments and run
// with Debian's python3 and its OpenImageIO module on an `ari make` file, through the build
// tree's ari.imageio.so found by plugin_searchpath alone.
#include <gtest/gtest.h>

#include <fstream>

#include "AriProgram.h"
#include "TempFolder.h"

namespace ari::test {
namespace {

// The snippet with its two placeholder lines pointed at `pluginFolder` and `path`.
std::string readmeSnippet(const std::string& pluginFolder, const std::string& path)
{
    const std::string readme = readText(ARI_TOP_README);
    const std::string begin = "<!-- python-example-begin -->\n```python\n", end = "```\n<!-- python-example-end -->";
    const std::size_t from = readme.find(begin), to = readme.find(end);
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    std::string code = readme.substr(from + begin.size(), to - from - begin.size());
    const auto replaceLine = [&code](const std::string& name, const std::string& value) {
        const std::size_t start = code.find("\n" + name + " = ");
        if (start == std::string::npos) return code.clear();
        code.replace(start + 1, code.find('\n', start + 1) - start - 1, name + " = \"" + value + "\"");
    };
    replaceLine("plugin_folder", pluginFolder);
    replaceLine("path", path);
    return code;
}

TEST(PythonReadme, TheSnippetReadsPixelsAndMetadata)
{
    const testsupport::TempFolder folder;
    const std::string file = folder.file("A001C003.ari");
    ASSERT_EQ(runAri({"make", "--scene", "sample", "--timecode", "01:02:03:04", "--fps", "24", file}, cleanEnvironment).exitCode, 0);
    const std::string code = readmeSnippet(IOARI_OIIO_PLUGIN_DIR, file);
    ASSERT_FALSE(code.empty()) << "README.md's python-example markers or its plugin_folder/path lines are gone";
    const std::string script = folder.file("example.py");
    std::ofstream(script) << code;

    // Neither OIIO_LIBRARY_PATH nor IOARI_PLUGIN: plugin_searchpath finds ari.imageio.so, which
    // finds io_ari.so beside itself.
    Environment environment = cleanEnvironment;
    environment["OIIO_LIBRARY_PATH"] = std::nullopt;
#ifdef CHILD_SANITIZER_PRELOAD
    // The plug-in is built with the sanitizers, python3 is not: their runtime goes first.
    environment["LD_PRELOAD"] = CHILD_SANITIZER_PRELOAD;
    environment["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
    const auto result = testsupport::runProgram({IOARI_PYTHON, script}, environment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "size: 2880 1620 3 (1620, 2880, 3)\n"
              "colour space: ARRI Video Rec.709\n"
              "time code: 01:02:03:04 at 24/1 fps\n"
              "camera: ARRI ALEXA Mini 4711\n"
              "lens: Sample Prime 35\n");
}

} // namespace
} // namespace ari::test
