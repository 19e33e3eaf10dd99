// ari's modules report the version of the interface they were built with, and ari refuses one of
// another version by name, path and both versions before calling anything of it: stand-in
// modules (StandInModule.cpp) named by each module's variable, and by its former name.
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

} // namespace
} // namespace ari::test
