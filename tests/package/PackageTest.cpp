// The .deb that scripts/package.sh wrote (the package_build fixture): its files, its control
// fields, maintainer scripts and lintian's verdict read with the Debian tools, then its unpacked
// tree run. A /usr package has no run paths (its libraries are on the loader's own path, which
// LD_LIBRARY_PATH stands in for in the unpacked tree); ari finds its plug-in, modules and config
// by the relative paths of the layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FileContents.h"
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
        if (!path.empty()) paths.push_back(path);  // not the archive's root, ./
    }
    return paths;
}

// The package's files in a fresh folder.
struct UnpackedPackage {
    testsupport::TempFolder folder;
    UnpackedPackage()
    {
        const auto result = runProgram({"dpkg-deb", "-x", theDeb(), folder.path().string()});
        EXPECT_EQ(result.exitCode, 0) << result.all();
    }
    std::string file(const std::string& path) const { return folder.file(path); }
};

// The maintainer scripts and control files, by name, in a fresh folder.
struct ControlFiles {
    testsupport::TempFolder folder;
    ControlFiles()
    {
        const auto result = runProgram({"dpkg-deb", "--control", theDeb(), folder.path().string()});
        EXPECT_EQ(result.exitCode, 0) << result.all();
    }
    bool has(const std::string& name) const { return fs::exists(folder.file(name)); }
    std::string text(const std::string& name) const { return testsupport::readText(folder.file(name)); }
};

// The unpacked tree as an installed system would run it: its library folder in place of the
// loader's own, and nothing of the test's environment that would find the plug-in.
Environment installedEnvironment(const UnpackedPackage& unpacked)
{
    return {{"LD_LIBRARY_PATH", unpacked.file(std::string("usr/") + PACKAGE_LIBDIR)},
            {"IOARI_PLUGIN", std::nullopt},
            {"IOARI_ARGS", std::nullopt},
            {"OIIO_LIBRARY_PATH", std::nullopt}};
}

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
    // Debian's multiarch folder, where its own libraries are and its pkg-config looks.
    const std::string lib = std::string("usr/") + PACKAGE_LIBDIR;
    const std::string doc = std::string("usr/share/doc/") + PACKAGE_NAME;
    const std::vector<std::string> expected = {
        "usr/bin/ari",
        std::string("usr/") + PACKAGE_PLUGIN_DIR + "/io_ari.so",
        std::string("usr/") + PACKAGE_PLUGIN_DIR + "/ari.imageio.so",
        std::string("usr/") + PACKAGE_MODULE_DIR + "/ari_oiio.so",
        std::string("usr/") + PACKAGE_MODULE_DIR + "/ari_ocio.so",
        std::string("usr/") + PACKAGE_MODULE_DIR + "/ari_imagefiles.so",
        std::string("usr/") + PACKAGE_MODULE_DIR + "/ari_fonts.so",
        lib + "/libarriraw.so.0",  // the SONAMEs the binaries ask for
        lib + "/libKelFB.so.0",
        lib + "/pkgconfig/arriraw.pc",
        lib + "/cmake/ArriRaw/ArriRawConfig.cmake",
        "usr/include/ArriRaw/ArriRaw.h",
        "usr/include/ArriRaw/ArriRawDecoder.h",
        "usr/include/ArriRawMeta/ArriFileHeaderV3.h",
        std::string("usr/") + PACKAGE_CONFIG_DIR + "/config.ocio",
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
    // ari's modules count: ari itself links none of libtiff, libpng, libjpeg, FreeType, fontconfig.
    for (const char* library : {"libopenimageio", "libopenexr", "libopencolorio", "libtbb", "libimath", "libtiff", "libpng",
                                "libjpeg", "libfreetype", "libfontconfig", "libboost-program-options", "libstdc++6", "libc6"})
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
    const UnpackedPackage unpacked;
    const auto result = runProgram(
        {"gzip", "-dc", unpacked.file(std::string("usr/share/doc/") + PACKAGE_NAME + "/changelog.gz")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.outLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind(std::string(PACKAGE_NAME) + " (" + PACKAGE_VERSION + ")", 0), 0u)
        << "packaging/changelog needs an entry for " << PACKAGE_VERSION << ": " << lines.front();
}

// ldconfig runs through the trigger alone: no maintainer script calls it too, and there is no
// postrm, which would leave the package in the config-files state ("rc") after `apt-get remove`.
TEST(Package, RunsLdconfigOnlyThroughItsTrigger)
{
    const ControlFiles control;
    ASSERT_TRUE(control.has("triggers"));
    EXPECT_NE(control.text("triggers").find("activate-noawait ldconfig"), std::string::npos) << control.text("triggers");
    EXPECT_FALSE(control.has("postrm")) << control.text("postrm");
    for (const char* script : {"preinst", "postinst", "prerm"}) {
        if (!control.has(script)) continue;
        for (const auto& line : splitLines(control.text(script)))
            EXPECT_TRUE(line.find("ldconfig") == std::string::npos || line.rfind('#', 0) == 0) << script << ": " << line;
    }
}

// At install the package says how OpenImageIO programs find its plug-in, which they do not by
// themselves (OpenImageIO 2.4 has no default plug-in folder).
TEST(Package, SaysAtInstallHowOpenImageIOFindsThePlugin)
{
    const ControlFiles control;
    ASSERT_TRUE(control.has("postinst"));
    const auto configure = runProgram({"sh", control.folder.file("postinst"), "configure"});
    EXPECT_EQ(configure.exitCode, 0) << configure.all();
    const std::string folder = std::string("/usr/") + PACKAGE_PLUGIN_DIR;
    EXPECT_NE(configure.out.find("OIIO_LIBRARY_PATH=" + folder + "\n"), std::string::npos) << configure.all();
    const auto paths = packagePaths();
    EXPECT_NE(std::find(paths.begin(), paths.end(), folder.substr(1) + "/ari.imageio.so"), paths.end());
}

// A system package's binaries have no run path at all.
TEST(Package, HasNoRunPaths)
{
    const UnpackedPackage unpacked;
    const auto result = runProgram({"bash", CHECK_RUN_PATHS, READELF, "--none", unpacked.folder.path().string()});
    EXPECT_EQ(result.exitCode, 0) << result.all();
}

// pkg-config's flags name /usr plainly (and drop its system folders), not a path through pkgconfig/.
TEST(Package, PkgConfigGivesPlainPaths)
{
    const UnpackedPackage unpacked;
    const std::string pc = testsupport::readText(unpacked.file(std::string("usr/") + PACKAGE_LIBDIR + "/pkgconfig/arriraw.pc"));
    EXPECT_EQ(pc.rfind("prefix=/usr\n", 0), 0u) << pc;
    const auto flags = runProgram({"pkg-config", "--cflags", "--libs", "arriraw"},
                                  {{"PKG_CONFIG_PATH", unpacked.file(std::string("usr/") + PACKAGE_LIBDIR + "/pkgconfig")}});
    ASSERT_EQ(flags.exitCode, 0) << flags.all();
    EXPECT_NE(flags.out.find("-larriraw"), std::string::npos) << flags.out;
    EXPECT_EQ(flags.out.find(".."), std::string::npos) << flags.out;
    EXPECT_EQ(flags.out.find("pkgconfig"), std::string::npos) << flags.out;
}

// The unpacked tree, anywhere: ari writes a file and reads it back through the plug-in it finds
// from its own folder, and OpenImageIO's tools read it through the packaged ari.imageio.so.
TEST(PackageUnpacked, RunsWithItsLibraries)
{
    const UnpackedPackage unpacked;
    const Environment installed = installedEnvironment(unpacked);
    const std::string ari = unpacked.file("usr/bin/ari");
    const std::string frame = unpacked.file("frame.ari");

    const auto help = runProgram({ari, "--help"}, installed);
    EXPECT_EQ(help.exitCode, 0) << help.all();
    EXPECT_NE(help.all().find("usage: ari"), std::string::npos) << help.all();

    const auto made = runProgram({ari, "make", "--width", "64", "--height", "36", frame}, installed);
    ASSERT_EQ(made.exitCode, 0) << made.all();
    const auto info = runProgram({ari, "info", frame}, installed);
    EXPECT_EQ(info.exitCode, 0) << info.all();
    EXPECT_NE(info.out.find("64x36"), std::string::npos) << info.all();

    // ari --version names the packaged plug-in and says OpenImageIO programs need telling.
    const std::string pluginFolder = unpacked.file(std::string("usr/") + PACKAGE_PLUGIN_DIR);
    const auto version = runProgram({ari, "--version"}, installed);
    EXPECT_EQ(version.exitCode, 0) << version.all();
    EXPECT_NE(version.out.find("OpenImageIO plug-in: " + pluginFolder + "/ari.imageio.so (OpenImageIO programs use it only with OIIO_LIBRARY_PATH=" +
                               pluginFolder + ", which is not set"),
              std::string::npos)
        << version.out;

    Environment oiio = installed;
    oiio["OIIO_LIBRARY_PATH"] = pluginFolder;
    const auto iinfo = runProgram({"iinfo", frame}, oiio);
    EXPECT_EQ(iinfo.exitCode, 0) << iinfo.all();
    EXPECT_NE(iinfo.out.find("64 x   36"), std::string::npos) << iinfo.all();
}

} // namespace
