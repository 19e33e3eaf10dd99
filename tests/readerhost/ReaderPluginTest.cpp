// The real io_ari.so loaded as both hosts load it, where each host looks for it, and the
// messages a user sees when it cannot be loaded.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "KelFB/FrameBufferIO.h"
#include "readerhost/PluginPath.h"
#include "readerhost/ReaderPlugin.h"

namespace {

// Sets or clears IOARI_PLUGIN for one test and puts it back.
class PluginVariable {
public:
    // A null value removes the variable, while an empty string leaves it set but empty, so the two
    // can be tested apart.
    explicit PluginVariable(const char* value)
    {
        // Copied into a string before the change below, because setenv or unsetenv may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv("IOARI_PLUGIN")) saved_ = old;
        value ? ::setenv("IOARI_PLUGIN", value, 1) : ::unsetenv("IOARI_PLUGIN");
    }
    // An empty saved_ means the variable was absent, so it is removed again rather than left as an
    // empty value.
    ~PluginVariable() { saved_ ? ::setenv("IOARI_PLUGIN", saved_->c_str(), 1) : ::unsetenv("IOARI_PLUGIN"); }

private:
    std::optional<std::string> saved_;
};

TEST(ReaderPlugin, MakesWorkingReadersOfTheRealPlugin)
{
    // Declared before the readers and so destroyed after them: their code lives in the library
    // this object loads.
    const readerhost::ReaderPlugin plugin(IOARI_PLUGIN_PATH, "the plug-in");
    auto first = plugin.create();
    auto second = plugin.create();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    first->setIntAttribute("sharpness", 42);
    EXPECT_EQ(first->getIntAttribute("sharpness"), 42);
    // The value set on the first reader must not show in the second; this tells something only
    // while the attribute's default is not 42.
    EXPECT_NE(second->getIntAttribute("sharpness"), 42);
}

TEST(ReaderPlugin, FailuresNameTheLibraryAsTheHostCallsIt)
{
    const std::string missing = (std::filesystem::path(::testing::TempDir()) / "no-such-reader.so").string();
    struct Case {
        std::string path, label, expectedStart;
    };
    // The two missing-file cases differ only in label, and their expected text stops at the colon
    // because the loader's own reason follows.
    const Case cases[] = {
        {missing, "the plug-in", "cannot load the plug-in " + missing + ": "},
        {missing, "the ARRIRAW reader", "cannot load the ARRIRAW reader " + missing + ": "},
        {LIBRARY_WITHOUT_ENTRY_POINTS, "the plug-in",
         std::string("the plug-in ") + LIBRARY_WITHOUT_ENTRY_POINTS + " does not export create and destroy"},
    };
    for (const auto& c : cases) {
        try {
            readerhost::ReaderPlugin plugin(c.path, c.label);
            ADD_FAILURE() << c.path << " loaded";
        } catch (const readerhost::PluginError& error) {
            // rfind from position 0 can match only at the start, so this is a prefix test; a
            // mismatch gives npos.
            EXPECT_EQ(std::string(error.what()).rfind(c.expectedStart, 0), 0u) << error.what();
        }
    }
}

TEST(ReaderPluginPath, ExplicitPathThenVariableThenBesideTheHost)
{
    // The link resolves to the running binary, whatever the working directory or the way the test
    // was started.
    const std::string programFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    {
        const PluginVariable variable("/from/variable/io_ari.so");
        EXPECT_EQ(readerhost::pluginBesideProgram("/given/io_ari.so"), "/given/io_ari.so");
        EXPECT_EQ(readerhost::pluginBesideProgram(""), "/from/variable/io_ari.so");
        // The function's address only marks a module; with the variable set, that module's folder
        // does not matter.
        EXPECT_EQ(readerhost::pluginBesideModule(reinterpret_cast<const void*>(&::testing::TempDir), "test"),
                  "/from/variable/io_ari.so");
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {  // empty counts as unset
        const PluginVariable variable(unset);
        EXPECT_EQ(readerhost::pluginBesideProgram(""), programFolder + "/io_ari.so");
        // gtest is linked statically, so this address lies in the test program itself.
        const std::string besideModule =
            readerhost::pluginBesideModule(reinterpret_cast<const void*>(&::testing::TempDir), "test");
        // Compared in canonical form since the module's path may be spelled differently; the weak
        // variant also accepts a file that does not exist.
        EXPECT_EQ(std::filesystem::weakly_canonical(besideModule), std::filesystem::path(programFolder) / "io_ari.so");
    }
}

} // namespace
