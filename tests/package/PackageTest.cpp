// The .deb that scripts/package.sh wrote (the package_build fixture): its files, its control
// fields and lintian's verdict read with the Debian tools, then its unpacked tree run with no
// LD_LIBRARY_PATH, so the RPATHs and the relative plug-in, module and config paths are what work.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Environment;
using testsupport::runProgram;
using testsupport::splitLines;

std::vector<fs::path> debsInPackageFolder()
{
    std::vector<fs::path> debs;
    if (fs::is_directory(PACKAGE_FOLDER))
        for (const auto& entry : fs::directory_iterator(PACKAGE_FOLDER))
            if (entry.path().extension() == ".deb") debs.push_back(entry.path());
    return debs;
}

std::string theDeb()
{
    const auto debs = debsInPackageFolder();
    return debs.size() == 1 ? debs.front().string() : std::string();
}

std::string field(const std::string& name)
{
    const auto result = runProgram({"dpkg-deb", "--field", theDeb(), name});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return result.lastOutLine();
}

// The package's paths as `usr/bin/ari`, from the ./usr/bin/ari of dpkg-deb's listing.
std::vector<std::string> packagePaths()
{
    const auto result = runProgram({"dpkg-deb", "--contents", theDeb()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> paths;
    for (const auto& line : result.outLines()) {
        std::string path = line.substr(line.find("./") + 2);
        if (const auto arrow = path.find(" -> "); arrow != std::string::npos) path.resize(arrow);
        if (!path.empty() && path.back() == '/') path.pop_back();
        paths.push_back(path);
    }
    return paths;
}

// Variables of the test's own environment that would find libraries or the plug-in for ari.
const Environment bareEnvironment = {
    {"LD_LIBRARY_PATH", std::nullopt}, {"IOARI_PLUGIN", std::nullopt}, {"IOARI_ARGS", std::nullopt}};

TEST(Package, IsOneDebNamedAfterTheProject)
{
    const auto debs = debsInPackageFolder();
    ASSERT_EQ(debs.size(), 1u) << "in " << PACKAGE_FOLDER;
    EXPECT_EQ(field("Package"), PACKAGE_NAME);
    EXPECT_EQ(field("Version"), PACKAGE_VERSION);
    EXPECT_EQ(debs.front().filename().string().rfind(std::string(PACKAGE_NAME) + "_" + PACKAGE_VERSION + "_", 0), 0u)
        << debs.front();
}

TEST(Package, HoldsTheInstalledFilesUnderUsr)
{
    const std::string lib = std::string("usr/") + INSTALL_LIBDIR;
    const std::string doc = std::string("usr/share/doc/") + PACKAGE_NAME;
    const std::vector<std::string> expected = {
        "usr/bin/ari",
        std::string("usr/") + INSTALL_PLUGIN_DIR + "/io_ari.so",
        std::string("usr/") + INSTALL_PLUGIN_DIR + "/ari.imageio.so",
        std::string("usr/") + INSTALL_MODULE_DIR + "/ari_imagewriter.so",
        std::string("usr/") + INSTALL_MODULE_DIR + "/ari_ocioview.so",
        lib + "/libarriraw.so.0",  // the SONAMEs the binaries ask for
        lib + "/libKelFB.so.0",
        "usr/include/ArriRaw/ArriRaw.h",
        "usr/include/ArriRaw/ArriRawDecoder.h",
        "usr/include/ArriRawMeta/ArriFileHeaderV3.h",
        std::string("usr/") + INSTALL_CONFIG_DIR + "/config.ocio",
        doc + "/copyright",
        doc + "/changelog.gz",
        "usr/share/man/man1/ari.1.gz",
    };
    const auto paths = packagePaths();
    ASSERT_FALSE(paths.empty());
    for (const auto& path : expected)
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << path;
    for (const auto& path : paths) {
        EXPECT_TRUE(path == "usr" || path.rfind("usr/", 0) == 0) << path;
        // Debian wants man pages gzipped; DebianStaging.cmake does that to whatever is installed.
        if (path.rfind("usr/share/man/man", 0) == 0 && path.find('.') != std::string::npos) {
            EXPECT_TRUE(path.ends_with(".gz")) << path;
        }
    }
}

TEST(Package, DependsOnWhatTheBinariesLink)
{
    const std::string depends = field("Depends");
    // A package name of each library family, without the SONAME version Debian appends.
    for (const char* library : {"libopenimageio", "libopenexr", "libopencolorio", "libtbb", "libimath",
                                "libboost-program-options", "libstdc++6", "libc6"})
        EXPECT_NE(depends.find(library), std::string::npos) << library << " missing from: " << depends;
    // Our own libraries are in the package, so nothing depends on them.
    EXPECT_EQ(depends.find("libarriraw"), std::string::npos) << depends;
}

TEST(Package, LintianReportsNoError)
{
    const auto result = runProgram({"lintian", theDeb()});
    ASSERT_NE(result.exitCode, 127) << "lintian is not installed (scripts/install-deps.sh)";
    for (const auto& line : splitLines(result.all())) EXPECT_NE(line.rfind("E:", 0), 0u) << line;
    EXPECT_EQ(result.exitCode, 0) << result.all();
}

TEST(Package, ChangelogOpensWithThePackageVersion)
{
    testsupport::TempFolder unpacked;
    ASSERT_EQ(runProgram({"dpkg-deb", "-x", theDeb(), unpacked.path().string()}).exitCode, 0);
    const auto result = runProgram(
        {"gzip", "-dc", unpacked.file(std::string("usr/share/doc/") + PACKAGE_NAME + "/changelog.gz")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.outLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind(std::string(PACKAGE_NAME) + " (" + PACKAGE_VERSION + ")", 0), 0u)
        << "packaging/changelog needs an entry for " << PACKAGE_VERSION << ": " << lines.front();
}

// The unpacked tree, anywhere: ari writes a file and reads it back through the plug-in it finds
// from its own folder, and OpenImageIO's tools read it through the packaged ari.imageio.so.
TEST(PackageUnpacked, RunsWithoutALibraryPath)
{
    testsupport::TempFolder unpacked;
    ASSERT_EQ(runProgram({"dpkg-deb", "-x", theDeb(), unpacked.path().string()}).exitCode, 0);
    const std::string ari = unpacked.file("usr/bin/ari");
    const std::string frame = unpacked.file("frame.ari");

    const auto help = runProgram({ari, "--help"}, bareEnvironment);
    EXPECT_EQ(help.exitCode, 0) << help.all();
    EXPECT_NE(help.all().find("usage: ari"), std::string::npos) << help.all();

    const auto made = runProgram({ari, "make", "--width", "64", "--height", "36", frame}, bareEnvironment);
    ASSERT_EQ(made.exitCode, 0) << made.all();
    const auto info = runProgram({ari, "info", frame}, bareEnvironment);
    EXPECT_EQ(info.exitCode, 0) << info.all();
    EXPECT_NE(info.out.find("64x36"), std::string::npos) << info.all();

    Environment oiio = bareEnvironment;
    oiio["OIIO_LIBRARY_PATH"] = unpacked.file(std::string("usr/") + INSTALL_PLUGIN_DIR);
    const auto iinfo = runProgram({"iinfo", frame}, oiio);
    EXPECT_EQ(iinfo.exitCode, 0) << iinfo.all();
    EXPECT_NE(iinfo.out.find("64 x   36"), std::string::npos) << iinfo.all();
}

} // namespace
