// The writers ari has of its own (TIFF through libtiff, PNG through libpng, DPX and PPM directly),
// on a frame of several TIFF strips and PNG bands: the same bytes whatever the thread count;
// files that libtiff's and libpng's own checkers read without a word; and none of them (nor
// JPEG) needs the OpenImageIO module. Every sample read back: ConvertFormatsTest.
#include <filesystem>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

class ImageEncoders : public ConvertFixture {
protected:
    // 130 x 150: five 32-row TIFF strips (the last short) and three 64-row PNG bands.
    std::string frame(const std::string& name, std::vector<std::string> options = {})
    {
        options.insert(options.end(), {"--width", "130", "--height", "150"});
        return make(name, options);
    }
};

TEST_F(ImageEncoders, TheBytesDoNotDependOnTheThreadCount)
{
    // One name in two folders: DPX records it.
    const std::string file = frame("in.ari");
    std::filesystem::create_directory(path("one"));
    std::filesystem::create_directory(path("three"));
    for (const std::string out : {"a.tif", "a.png", "a.dpx", "a.ppm"}) {
        ASSERT_EQ(convert({"--threads", "1", file, path("one/" + out)}).exitCode, 0) << out;
        ASSERT_EQ(convert({"--threads", "3", file, path("three/" + out)}).exitCode, 0) << out;
        EXPECT_TRUE(readText(path("one/" + out)) == readText(path("three/" + out))) << out;
    }
}

TEST_F(ImageEncoders, LibtiffAndLibpngCheckersReadThemWithoutAWord)
{
    const std::string file = frame("in.ari");
    const std::vector<std::vector<std::string>> conversions = {
        {file, path("zip.tif")}, {"--compression", "lzw", file, path("lzw.tif")}, {"-d", "float", file, path("float.tif")},
        {file, path("u16.png")}, {"-d", "uint8", file, path("u8.png")},
    };
    for (const auto& arguments : conversions) ASSERT_EQ(convert(arguments).exitCode, 0) << arguments.back();
    // tiffinfo -D reads every strip; tiffcmp compares the pixels of two files.
    const std::vector<std::vector<std::string>> checks = {
        {"tiffinfo", "-D", path("zip.tif")}, {"tiffinfo", "-D", path("lzw.tif")}, {"tiffinfo", "-D", path("float.tif")},
        {"tiffcmp", path("zip.tif"), path("lzw.tif")}, {"pngcheck", "-q", path("u16.png")}, {"pngcheck", "-q", path("u8.png")},
    };
    for (const auto& check : checks) {
        const auto result = testsupport::runProgram(check);
        ASSERT_NE(result.exitCode, 127) << check[0] << " is not installed (scripts/install-deps.sh: libtiff-tools, pngcheck)";
        EXPECT_EQ(result.exitCode, 0) << check[0] << " " << check.back() << "\n" << result.all();
        EXPECT_EQ(result.err, "") << check[0] << " " << check.back();
        if (check[0] == "pngcheck") {
            EXPECT_EQ(result.out, "") << check.back();
        }
    }
}

TEST_F(ImageEncoders, NoneNeedsTheOpenImageIOModule)
{
    const std::string file = make("in.ari");
    Environment noModule = cleanEnvironment;
    noModule["ARI_OIIO_MODULE"] = path("absent/ari_oiio.so");
    for (const std::string out : {"o.tif", "o.png", "o.dpx", "o.ppm", "o.jpg"}) {
        const auto result = testsupport::runProgram({ARI_PROGRAM_PATH, "convert", file, path(out)}, noModule);
        EXPECT_EQ(result.exitCode, 0) << out << "\n" << result.err;
    }
    // --resize does: the module's absence fails the frame.
    EXPECT_EQ(testsupport::runProgram({ARI_PROGRAM_PATH, "convert", "--review", "--resize", "50%", file, path("r.jpg")}, noModule).exitCode, 1);
}

} // namespace
} // namespace ari::test
