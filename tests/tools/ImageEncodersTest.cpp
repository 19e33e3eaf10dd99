// The writers ari has of its own (TIFF through libtiff, PNG through libpng, DPX and PPM directly):
// every sample read back through OpenImageIO against what was encoded, for each format, sample
// type and compression, on a frame of several TIFF strips and PNG bands; the same bytes whatever
// the thread count; files that libtiff's and libpng's own checkers read without a word; and none
// of them (nor JPEG) needs the OpenImageIO module.
#include <Imath/half.h>

#include <cmath>
#include <filesystem>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

using OIIO::TypeDesc;

class ImageEncoders : public ConvertFixture {
protected:
    // 130 x 150: five 32-row TIFF strips (the last short) and three 64-row PNG bands.
    std::string frame(const std::string& name, std::vector<std::string> options = {})
    {
        options.insert(options.end(), {"--width", "130", "--height", "150"});
        return make(name, options);
    }
};

// The code a file of `bits` integer bits holds for the 16-bit code `s`: the nearest.
long nearestCode(std::uint16_t s, int bits)
{
    const long maximum = (1L << bits) - 1;
    return (s * maximum + 32767) / 65535;
}

TEST_F(ImageEncoders, EverySampleReadsBackAsEncoded)
{
    enum class Expect { Same16, Bits, FloatOf16, HalfExact };
    struct Case {
        std::string out;
        std::vector<std::string> options;
        bool aces;
        Expect expect;
        int bits;              // for Expect::Bits
        std::string fileType;  // as OpenImageIO reports it
    };
    const std::vector<Case> cases = {
        {"zip.tif", {}, false, Expect::Same16, 16, "uint16"},
        {"none.tif", {"--compression", "none"}, false, Expect::Same16, 16, "uint16"},
        {"lzw.tif", {"--compression", "lzw"}, false, Expect::Same16, 16, "uint16"},
        {"u8.tif", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
        {"float.tif", {"-d", "float"}, false, Expect::FloatOf16, 32, "float"},
        {"aces.tif", {}, true, Expect::HalfExact, 32, "float"},
        {"acesNone.tif", {"--compression", "none"}, true, Expect::HalfExact, 32, "float"},
        {"u16.png", {}, false, Expect::Same16, 16, "uint16"},
        {"u8.png", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
        {"u10.dpx", {}, false, Expect::Bits, 10, "uint10"},
        {"u12.dpx", {"-d", "uint12"}, false, Expect::Bits, 12, "uint12"},
        {"u16.dpx", {"-d", "uint16"}, false, Expect::Same16, 16, "uint16"},
        {"u16.ppm", {}, false, Expect::Same16, 16, "uint16"},
        {"u8.ppm", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
    };
    const std::string file = frame("in.ari");
    KelFB::FrameBuffer logC, aces;
    decode(logC, file);
    decode(aces, file, {"colorspace=SceneLinear_Aces"});
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        if (c.aces) arguments.insert(arguments.begin(), {"--set", "colorspace=SceneLinear_Aces"});
        arguments.insert(arguments.end(), {file, path(c.out)});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        const bool ppm = c.out.ends_with(".ppm");
        const FloatRead image = ppm ? FloatRead{} : readFloatImage(path(c.out));
        const ImageRead ppmImage = ppm ? readImage(path(c.out), TypeDesc::UINT16) : ImageRead{};
        const OIIO::ImageSpec& header = ppm ? ppmImage.imageSpec : image.imageSpec;
        ASSERT_EQ(header.width, 130) << c.out;
        ASSERT_EQ(header.height, 150) << c.out;
        const int bits = header.get_int_attribute("oiio:BitsPerSample", 0);
        const std::string fileType = bits == 10 || bits == 12 ? "uint" + std::to_string(bits) : header.format.c_str();
        EXPECT_EQ(fileType, c.fileType) << c.out;
        const KelFB::FrameBuffer& reference = c.aces ? aces : logC;
        int wrong = 0;
        for (int y = 0; y < 150; ++y)
            for (int x = 0; x < 130; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const std::size_t i = (std::size_t(y) * 130 + x) * 3 + ch;
                    const std::uint16_t s = stored(reference, ch, x, y);
                    const double read = ppm ? ppmImage.samples[i] / 65535.0 : image.samples[i];
                    half h;
                    h.setBits(s);
                    switch (c.expect) {
                    case Expect::Same16: wrong += std::lround(read * 65535) != s; break;
                    case Expect::Bits: wrong += std::lround(read * ((1 << c.bits) - 1)) != nearestCode(s, c.bits); break;
                    case Expect::FloatOf16: wrong += static_cast<float>(read) != s / 65535.0f; break;
                    case Expect::HalfExact: wrong += static_cast<float>(read) != static_cast<float>(h); break;
                    }
                }
        EXPECT_EQ(wrong, 0) << c.out;
    }
}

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
    noModule["ARI_IMAGEWRITER"] = path("absent/ari_imagewriter.so");
    for (const std::string out : {"o.tif", "o.png", "o.dpx", "o.ppm", "o.jpg"}) {
        const auto result = testsupport::runProgram({ARI_PROGRAM_PATH, "convert", file, path(out)}, noModule);
        EXPECT_EQ(result.exitCode, 0) << out << "\n" << result.err;
    }
    // --resize does: the module's absence fails the frame.
    EXPECT_EQ(testsupport::runProgram({ARI_PROGRAM_PATH, "convert", "--review", "--resize", "50%", file, path("r.jpg")}, noModule).exitCode, 1);
}

} // namespace
} // namespace ari::test
