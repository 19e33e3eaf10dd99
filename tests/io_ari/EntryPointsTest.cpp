// The plug-in's boundary: what the shared object exports, destroy, writeImage.
#include <cstdio>
#include <set>

#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"
#include "TempFolder.h"

namespace ioari::test {
namespace {

// Runs nm on the built plug-in and collects the function names from its dynamic symbol table.
std::set<std::string> exportedFunctions()
{
    const std::string command = std::string("nm -D --defined-only ") + IOARI_PLUGIN_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    // An empty set cannot equal the expected pair, so a failure to start the command fails the
    // test.
    if (!pipe) return {};
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[900];
        // Splits a line such as "0000000000001130 T create" into type T and name create, skipping
        // the address. T, W and i are global, weak and indirect functions. The width 899 leaves
        // room for the terminator.
        if (std::sscanf(line, "%*s %c %899s", &type, name) == 2 && (type == 'T' || type == 'W' || type == 'i'))
            names.insert(name);
    }
    pclose(pipe);
    return names;
}

TEST(EntryPoints, OnlyCreateAndDestroyAreExported)
{
    EXPECT_EQ(exportedFunctions(), (std::set<std::string>{"create", "destroy"}));
}

// Has no expectation: reaching the end without a crash is the pass.
TEST(EntryPoints, DestroyIgnoresNull) { Plugin::instance().destroy(nullptr); }

TEST(EntryPoints, WriteImageDoesNothing)
{
    const auto reader = Plugin::instance().create();
    KelFB::FrameBuffer fb;
    const testsupport::TempFolder folder;
    const std::string path = folder.file("never-written.ari");
    reader->writeImage(fb, path, {});
    EXPECT_FALSE(std::ifstream(path).good());
}

} // namespace
} // namespace ioari::test
