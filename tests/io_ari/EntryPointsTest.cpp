// The plug-in's boundary: what the shared object exports, destroy, writeImage, the thread count.
#include <cstdio>
#include <set>

#include <boost/thread/thread.hpp>

#include "IOari.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"
#include "TempFolder.h"
#include "ReaderAccess.h"

namespace ioari::test {
namespace {

std::set<std::string> exportedFunctions()
{
    const std::string command = std::string("nm -D --defined-only ") + IOARI_PLUGIN_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char type = 0;
        char name[900];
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

TEST(EntryPoints, AutomaticThreadsAreThreeQuartersOfTheHardwareRounded)
{
    const std::pair<unsigned, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {6, 5}, {8, 6}, {16, 12}, {64, 48}};
    for (const auto& [hardware, threads] : cases) EXPECT_EQ(KelFB::IOari::automaticThreads(hardware), threads) << hardware;
}

TEST(EntryPoints, SetThreadsStoresEverythingButMinusOneAsGiven)
{
    const auto reader = Plugin::instance().create();
    auto& ioari = asReader(*reader);
    const int automatic = KelFB::IOari::automaticThreads(boost::thread::hardware_concurrency());
    EXPECT_EQ(ioari.threads(), automatic);  // the constructor asks for the automatic count
    ioari.setThreads(0);
    EXPECT_EQ(ioari.threads(), 0);
    ioari.setThreads(-2);
    EXPECT_EQ(ioari.threads(), -2);
    ioari.setThreads(7);
    EXPECT_EQ(ioari.threads(), 7);
    ioari.setThreads(-1);
    EXPECT_EQ(ioari.threads(), automatic);
}

} // namespace
} // namespace ioari::test
