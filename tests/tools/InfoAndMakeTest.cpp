// `ari make` writes files that `ari info` then reports, both run as the real binary.
#include <filesystem>
#include <fstream>

#include <ImfArray.h>
#include <ImfRgbaFile.h>

#include <gtest/gtest.h>

#include "AriProgram.h"
#include "TempFolder.h"

namespace ari::test {
namespace {

class InfoAndMake : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Makes a small file; extra options after the defaults win.
    std::string make(const std::string& name, std::vector<std::string> options = {})
    {
        std::vector<std::string> arguments = {"make", "--width", "64", "--height", "36", "--scene", "gradient"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path(name));
        const auto result = runAri(arguments, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path(name);
    }

    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

private:
    testsupport::TempFolder folder_;
};

TEST_F(InfoAndMake, TheProbeLineShowsWhatMakeWrote)
{
    const std::string file = make("squeezed.ari", {"--squeeze", "2", "--flip", "1"});
    const auto result = runAri({"info", file}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.outLines(),
              std::vector<std::string>{file + ": 64x36, 3 channels, uint16, pixel aspect 2, orientation 2, LogC_WideGamut"});
}

TEST_F(InfoAndMake, JsonHasTheRecordTheTaggingAndEveryAttribute)
{
    const std::string file = make("tagged.ari", {"--ei", "1600", "--content-version", "7", "--active", "2,2,60,32"});
    const auto result = runAri({"info", "--json", file}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string json = result.lastOutLine();
    EXPECT_EQ(json.rfind("{\"file\":\"" + file + "\",\"width\":60,\"height\":32,\"channels\":3,\"dataType\":\"uint16\","
                         "\"pixelAspectRatio\":1,\"orientation\":1,\"transferFunction\":\"ArriLogC\","
                         "\"primaryColorSpace\":\"ArriWideGamut\",\"primaries\":null,\"rgbToXYZ\":[0.5983964,0.271261,",
                         0),
              0u)
        << json;
    for (const char* part : {"\"ARRI-Decoder/ISO\":1600", "\"ARRI-Content/Version\":7", "\"PixelAspectRatio\":1}}",
                             "\"ARRI-Image/ActiveImage\":\"2 2 60 32\"", "\"ARRI-Decoder/ColorSpace\":\"LogC_WideGamut\""})
        EXPECT_TRUE(contains(json, part)) << part << " in " << json;
}

TEST_F(InfoAndMake, StringAttributesKeepEveryByte)
{
    // Camera type: 'A', 0xE9, then NUL padding to 8 bytes.
    const std::string file = make("bytes.ari", {"--camera", "A\xE9"});
    const auto result = runAri({"info", "--json", file}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "\"ARRI-Camera/CameraType\":\"A\xC3\xA9\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\""))
        << result.out;
}

TEST_F(InfoAndMake, DecodeReportsTheFrameAndItsPlanes)
{
    const std::string file = make("decode.ari", {"--flip", "3"});
    const auto result = runAri({"info", "--json", "--decode", "--set", "colorspace=ACES", "--set", "debayer=ADA_1_HW", file},
                               cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string json = result.lastOutLine();
    EXPECT_TRUE(contains(json, "\"width\":64,\"height\":36,\"channels\":3,\"dataType\":\"half\"")) << json;
    EXPECT_TRUE(contains(json, "\"primaryColorSpace\":\"ACES\",\"primaries\":[0.7347,0.2653,0,1,1e-04,-0.077,0.32168,0.33767]"))
        << json;
    EXPECT_TRUE(contains(json, "\"planes\":[{\"name\":\"R\",\"width\":64,\"height\":36,\"dataType\":\"half\",\"orientation\":3},"
                               "{\"name\":\"G\""))
        << json;
}

TEST_F(InfoAndMake, VerboseListsEveryAttribute)
{
    const std::string file = make("verbose.ari");
    const auto result = runAri({"info", "-v", file}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "\n  ARRI-Decoder/NumCPUs = int ")) << result.out;
    // Trailing padding is left out; control bytes inside a text are escaped.
    EXPECT_TRUE(contains(result.out, "\n  ARRI-Camera/CameraType = string \"ALEXA\"\n")) << result.out;
}

TEST_F(InfoAndMake, MakeTakesASceneLinearImage)
{
    // 65 x 37 mid grey with a brighter right half: the raster is cut to whole Bayer quads.
    const int width = 65, height = 37;
    Imf::Array2D<Imf::Rgba> pixels(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y][x] = x < 32 ? Imf::Rgba(0.18f, 0.18f, 0.18f) : Imf::Rgba(0.72f, 0.72f, 0.72f);
    const std::string image = path("linear.exr");
    {
        Imf::RgbaOutputFile out(image.c_str(), width, height, Imf::WRITE_RGB);
        out.setFrameBuffer(&pixels[0][0], 1, width);
        out.writePixels(height);
    }
    const std::string file = path("fromimage.ari");
    const auto made = runAri({"make", "--image", image, file}, cleanEnvironment);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto info = runAri({"info", file}, cleanEnvironment);
    EXPECT_EQ(info.outLines(), std::vector<std::string>{file + ": 64x36, 3 channels, uint16, pixel aspect 1, orientation 1, LogC_WideGamut"});

    // Decoded to ACES, the scene comes back: grey stays grey, two stops apart.
    const std::string aces = path("fromimage.exr");
    const auto converted = runAri({"convert", "-q", "--set", "colorspace=ACES", file, aces}, cleanEnvironment);
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    Imf::RgbaInputFile in(aces.c_str());
    Imf::Array2D<Imf::Rgba> back(36, 64);
    in.setFrameBuffer(&back[0][0], 1, 64);
    in.readPixels(0, 35);
    const Imf::Rgba dark = back[18][10], bright = back[18][50];
    for (float v : {float(dark.r), float(dark.g), float(dark.b)}) EXPECT_NEAR(v, 0.18f, 0.01f);
    for (float v : {float(bright.r), float(bright.g), float(bright.b)}) EXPECT_NEAR(v, 0.72f, 0.04f);

    const auto sized = runAri({"make", "--image", image, "--width", "64", path("x.ari")}, cleanEnvironment);
    EXPECT_EQ(sized.exitCode, 2);
    const auto missing = runAri({"make", "--image", path("none.exr"), path("y.ari")}, cleanEnvironment);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(contains(missing.err, path("none.exr") + ": cannot read the image")) << missing.err;
}

TEST_F(InfoAndMake, AFailedFileIsReportedAndTheOthersStillRun)
{
    const std::string good = make("good.ari");
    std::vector<std::uint8_t> junk(100, 0x55);
    const std::string bad = path("bad.ari");
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(junk.data()), 100);
    const auto result = runAri({"info", bad, path("missing.ari"), good}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 1);
    const auto lines = result.outLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().rfind("ERROR: ARI: reading metadata: ", 0), 0u) << result.out;  // the plug-in's own line
    EXPECT_EQ(lines.back().rfind(good + ": 64x36", 0), 0u) << result.out;
    EXPECT_TRUE(contains(result.err, bad + ": ARI: ")) << result.err;
    EXPECT_TRUE(contains(result.err, path("missing.ari") + ": ")) << result.err;
}

TEST_F(InfoAndMake, MakeSetsTheDataLayout)
{
    struct Case {
        std::vector<std::string> options;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--data-type", "2"}, "\"ARRI-Image/DataType\":\"12 in 16 Bit RAW\""},
        {{"--data-type", "4", "--black", "256"}, "\"ARRI-Image/DataType\":\"16 Bit RAW\""},
        {{"--data-space", "1"}, "\"ARRI-Image/DataSpace\":\"LogC\""},
        {{"--data-offset", "8192"}, "\"width\":64"},
        {{"--full", "0,0,64,36", "--wb", "2,1,1.5", "--kelvin", "3200"}, "\"ARRI-Content/WhiteBalance\":3200"},
        {{"--scene", "sample"}, "\"ARRI-Lens/LensModel\":\"Sample Prime 35\\u0000"},
        {{"--scene", "sample"}, "\"ARRI-Camera/Master\":\"01:00:00:00\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string file = make("layout" + std::to_string(n++) + ".ari", c.options);
        const auto result = runAri({"info", "--json", file}, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(contains(result.out, c.expected)) << c.expected << " in " << result.out;
    }
}

TEST_F(InfoAndMake, UsageErrorsExitWithTwoAndWriteNothing)
{
    const std::vector<std::vector<std::string>> bad = {
        {"info"},
        {"info", "--bogus", "x.ari"},
        {"info", "--set", "iso=high", "x.ari"},
        {"make"},
        {"make", "--width", "wide", path("x.ari")},
        {"make", "--scene", "sunset", path("x.ari")},
        {"make", "--active", "1,2,3", path("x.ari")},
        {"make", "--width", "63", path("x.ari")},
        {"make", "--data-type", "3", path("x.ari")},
        {"make", path("x.ari"), path("y.ari")},
    };
    for (const auto& arguments : bad) {
        const auto result = runAri(arguments, cleanEnvironment);
        std::string shown;
        for (const auto& word : arguments) shown += word + " ";
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.ari")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator()), 0);
}

} // namespace
} // namespace ari::test
