// ari's modules report the version of the interface they were built with, and ari refuses one of
// another version by name, path and both versions before calling anything of it: stand-in
// modules (StandInModule.cpp) named by each module's variable, and by its former name. Each
// module is loaded only by what needs it, and its absence fails only that.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/ModuleInterfaces.h"
#include "ConvertFixture.h"

namespace ari::test {
namespace {

class ModuleInterface : public ConvertFixture {};

TEST_F(ModuleInterface, AModuleOfAnotherVersionIsRefusedWithItsPathAndBothVersions)
{
    const std::string one = make("one.ari");
    make("clip.####.ari", {"--frames", "1-3"});
    struct Case {
        const ari::ModuleInterface& module;
        std::vector<std::string> arguments;
        std::string out;  // the file the run would write
    };
    const std::vector<Case> cases = {
        {ffmpegModule, {"convert", "-q", path("clip.####.ari"), path("m.mov")}, path("m.mov")},
        {ocioModule, {"convert", "-q", "--look", "aces", one, path("aces.png")}, path("aces.png")},
        {oiioModule, {"convert", "-q", "--look", "technical", "--resize", "50%", one, path("half.png")}, path("half.png")},
        {oiioModule, {"--version"}, ""},
        {imageFilesModule, {"convert", "-q", one, path("o.exr")}, path("o.exr")},
        {imageFilesModule, {"convert", "-q", one, path("o.tif")}, path("o.tif")},
        {imageFilesModule, {"convert", "-q", "--look", "technical", one, path("technical.ppm")}, path("technical.ppm")},
        {fontsModule, {"convert", "-q", "--burn-in", one, path("burnt.mov")}, path("burnt.mov")},
    };
    struct StandIn {
        std::string path, found;
    };
    const std::vector<StandIn> standIns = {{ARI_STANDIN_UNVERSIONED, "reports no interface version"},
                                           {ARI_STANDIN_MISVERSIONED, "has interface version 999"}};
    // Each module's variable, and the name it had before the modules were named for their library.
    for (const Case& c : cases)
        for (const char* variable : {c.module.environmentVariable, c.module.formerVariable})
            for (const StandIn& standIn : standIns) {
                if (!variable) continue;  // a module that never had another name
                SCOPED_TRACE(variable + (" " + c.arguments.back()) + " " + standIn.found);
                Environment environment = cleanEnvironment;
                environment[variable] = standIn.path;
                const auto run = runAri(c.arguments, environment);
                const std::string reason = c.module.what + (" " + standIn.path) + " " + standIn.found +
                                           ", this ari needs interface version " + std::to_string(c.module.version) +
                                           ": it belongs to another build of ari (" + variable + " names it)";
                if (c.out.empty()) {
                    // --version still reports the rest, and why OpenImageIO's version is missing.
                    EXPECT_EQ(run.exitCode, 0);
                    EXPECT_NE(run.out.find("\nOpenImageIO: unavailable (" + reason + ")\n"), std::string::npos) << run.out;
                } else {
                    EXPECT_EQ(run.exitCode, 1);
                    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
                    EXPECT_FALSE(std::filesystem::exists(c.out));
                }
            }
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(ModuleInterface, EachModuleIsLoadedOnlyByTheOutputsThatNeedIt)
{
    const std::string one = make("one.ari");
    make("clip.####.ari", {"--frames", "1-2"});
    struct Case {
        const ari::ModuleInterface& absent;
        std::vector<std::string> arguments;
        bool needsIt;
    };
    const std::vector<Case> cases = {
        {imageFilesModule, {"convert", "-q", one, path("o.ppm")}, false},
        {imageFilesModule, {"convert", "-q", one, path("o.dpx")}, false},
        {imageFilesModule, {"convert", "-q", "--review", one, path("review.ppm")}, false},
        {imageFilesModule, {"info", one}, false},
        {imageFilesModule, {"make", path("made.ari")}, false},
        {imageFilesModule, {"convert", "-q", one, path("o.exr")}, true},
        {imageFilesModule, {"convert", "-q", one, path("o.tif")}, true},
        {imageFilesModule, {"convert", "-q", one, path("o.png")}, true},
        {imageFilesModule, {"convert", "-q", one, path("o.jpg")}, true},
        {imageFilesModule, {"convert", "-q", "--look", "technical", one, path("technical.ppm")}, true},
        {fontsModule, {"convert", "-q", one, path("o.tif")}, false},
        {fontsModule, {"convert", "-q", path("clip.####.ari"), path("plain.mov")}, false},
        {fontsModule, {"convert", "-q", "--burn-in", path("clip.####.ari"), path("burnt.mov")}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.absent.environmentVariable + (" " + c.arguments.back()));
        Environment environment = cleanEnvironment;
        const std::string absent = path("absent/") + c.absent.fileName;
        environment[c.absent.environmentVariable] = absent;
        const auto run = runAri(c.arguments, environment);
        if (c.needsIt) {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.err.find(std::string("cannot load ") + c.absent.what + " " + absent + ": "), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(c.arguments.back()));
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.err;
        }
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

} // namespace
} // namespace ari::test
