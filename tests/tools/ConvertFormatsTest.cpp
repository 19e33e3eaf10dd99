// `ari convert` of one frame to each format: the pixels read back with OpenImageIO are the
// decoded frame's (16-bit exact, half for EXR), and the orientation is applied or kept.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <Imath/half.h>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

using OIIO::TypeDesc;

class ConvertFormats : public ConvertFixture {
protected:
    // Every sample of a converted frame against the frame decoded here, turned upright.
    static int samplesOff(const ImageRead& image, const KelFB::FrameBuffer& frame, const std::string& flip)
    {
        const int width = frame.width(), height = frame.height();
        const bool mirrorColumns = flip == "1" || flip == "3", mirrorRows = flip == "2" || flip == "3";
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const std::uint16_t want = stored(frame, ch, mirrorColumns ? width - 1 - x : x, mirrorRows ? height - 1 - y : y);
                    wrong += image.samples[(std::size_t(y) * width + x) * 3 + ch] != want;
                }
        return wrong;
    }
};

// Expected sample of the written file from the stored sample `s` of the decoded frame.
enum class Expect { Exact16, HalfOf16, HalfExact, HalfTo16, Bits10, Bits8 };

bool matches(Expect expect, std::uint16_t stored, std::uint16_t read)
{
    switch (expect) {
    case Expect::Exact16:
    case Expect::HalfExact: return stored == read;
    case Expect::HalfOf16: return half(stored / 65535.0f).bits() == read;
    case Expect::HalfTo16: {  // a half sample, clamped to 0..1, in 16 bits
        half h;
        h.setBits(stored);
        return std::lround(std::clamp(static_cast<float>(h), 0.0f, 1.0f) * 65535.0f) == read;
    }
    case Expect::Bits10: return std::abs(read / 65535.0 * 1023 - stored / 65535.0 * 1023) <= 1.0;
    case Expect::Bits8: return std::abs(read / 65535.0 * 255 - stored / 65535.0 * 255) <= 1.0;
    }
    return false;
}

TEST_F(ConvertFormats, WrittenPixelsAreTheDecodedFrame)
{
    struct Case {
        std::string out;
        std::vector<std::string> options;
        bool aces;
        TypeDesc readAs;
        Expect expect;
        std::string fileType;  // the sample type OpenImageIO reports for the file
    };
    const std::vector<Case> cases = {
        {"frame.exr", {"--set", "colorspace=LogC_WideGamut"}, false, TypeDesc::HALF, Expect::HalfOf16, "half"},
        {"aces.exr", {}, true, TypeDesc::HALF, Expect::HalfExact, "half"},
        {"float.exr", {"-d", "float"}, true, TypeDesc::HALF, Expect::HalfExact, "float"},
        {"frame.tif", {}, false, TypeDesc::UINT16, Expect::Exact16, "uint16"},
        {"aces.tif", {}, true, TypeDesc::HALF, Expect::HalfExact, "float"},
        {"frame.png", {}, false, TypeDesc::UINT16, Expect::Exact16, "uint16"},
        {"frame.ppm", {}, false, TypeDesc::UINT16, Expect::Exact16, "uint16"},
        {"aces.ppm", {}, true, TypeDesc::UINT16, Expect::HalfTo16, "uint16"},
        {"frame8.ppm", {"-d", "uint8"}, false, TypeDesc::UINT16, Expect::Bits8, "uint8"},
        {"frame16.dpx", {"-d", "uint16"}, false, TypeDesc::UINT16, Expect::Exact16, "uint16"},
        {"frame10.dpx", {}, false, TypeDesc::UINT16, Expect::Bits10, "uint10"},
        {"frame8.png", {"-d", "uint8"}, false, TypeDesc::UINT16, Expect::Bits8, "uint8"},
    };
    const std::string file = make("in.ari");
    KelFB::FrameBuffer logC, aces;
    decode(logC, file);
    decode(aces, file, {"colorspace=SceneLinear_Aces"});
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        if (c.aces) arguments.insert(arguments.begin(), {"--set", "colorspace=SceneLinear_Aces"});
        arguments.insert(arguments.end(), {file, path(c.out)});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        const ImageRead image = readImage(path(c.out), c.readAs);
        ASSERT_EQ(image.imageSpec.width, 64) << c.out;
        ASSERT_EQ(image.imageSpec.height, 36) << c.out;
        ASSERT_EQ(image.imageSpec.nchannels, 3) << c.out;
        const int bits = image.imageSpec.get_int_attribute("oiio:BitsPerSample", 0);
        const std::string fileType = bits == 10 ? "uint10" : image.imageSpec.format.c_str();
        EXPECT_EQ(fileType, c.fileType) << c.out;
        const KelFB::FrameBuffer& reference = c.aces ? aces : logC;
        int wrong = 0;
        for (int y = 0; y < 36; ++y)
            for (int x = 0; x < 64; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    wrong += !matches(c.expect, stored(reference, ch, x, y), image.samples[(y * 64 + x) * 3 + ch]);
        EXPECT_EQ(wrong, 0) << c.out;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(ConvertFormats, OrientationIsAppliedUnlessKeptWhereTheFormatRecordsIt)
{
    // Flip 1 mirrors columns, 2 rows, 3 both. By default every format is turned upright and says
    // orientation 1; --keep-orientation leaves TIFF, DPX and JPEG as stored, with the code.
    struct Flip {
        std::string flip;
        int code;
        bool mirrorColumns, mirrorRows;
    };
    const std::vector<Flip> flips = {{"0", 1, false, false}, {"1", 2, true, false}, {"2", 4, false, true}, {"3", 3, true, true}};
    struct Output {
        std::string name;
        bool keep;     // --keep-orientation
        bool carried;  // the pixels as stored, the code in the file
    };
    const std::vector<Output> outputs = {
        {"o.png", false, false}, {"o.exr", false, false}, {"o.tif", false, false}, {"o.dpx", false, false},
        {"o.jpg", false, false}, {"k.png", true, false},  {"k.exr", true, false},  {"k.tif", true, true},
        {"k.dpx", true, true},   {"k.jpg", true, true},
    };
    for (const auto& f : flips) {
        const std::string file = make("flip" + f.flip + ".ari", {"--flip", f.flip});
        KelFB::FrameBuffer frame;
        decode(frame, file);
        for (const auto& out : outputs) {
            const std::string target = path("flip" + f.flip + out.name);
            const std::string extension = std::filesystem::path(out.name).extension().string();
            std::vector<std::string> arguments = {"--set", "colorspace=LogC_WideGamut", file, target};
            if (extension == ".exr") arguments.insert(arguments.begin(), {"-d", "half"});
            if (extension == ".tif" || extension == ".dpx") arguments.insert(arguments.begin(), {"-d", "uint16"});
            if (out.keep) arguments.insert(arguments.begin(), "--keep-orientation");
            const auto result = convert(arguments);
            ASSERT_EQ(result.exitCode, 0) << result.err;
            const ImageRead image = readImage(target, TypeDesc::UINT16);
            EXPECT_EQ(image.imageSpec.get_int_attribute("Orientation", 1), out.carried ? f.code : 1) << target;
            double error = 0;
            int wrong = 0;
            for (int y = 0; y < 36; ++y)
                for (int x = 0; x < 64; ++x) {
                    const int sx = !out.carried && f.mirrorColumns ? 63 - x : x;
                    const int sy = !out.carried && f.mirrorRows ? 35 - y : y;
                    const std::uint16_t want = stored(frame, 1, sx, sy);
                    const std::uint16_t got = image.samples[(y * 64 + x) * 3 + 1];
                    error += std::abs(got - want);
                    // EXR holds half: compare at half's precision.
                    wrong += extension == ".exr" ? std::abs(got - want) > want / 1024 + 1 : got != want;
                }
            // JPEG is lossy: the mean error of green stays within a few 8-bit codes.
            if (extension == ".jpg")
                EXPECT_LT(error / (64 * 36), 3 * 257) << target;
            else
                EXPECT_EQ(wrong, 0) << target;
        }
    }
}

// Frames tall enough to be laid out in several row bands, on 1 and 3 threads, turned upright
// (so every band reads its own stored rows): each sample is the decoded frame's. Upright ACES
// half frames go to OpenEXR as the decoded planes; a turned frame and float samples are
// interleaved first. The other formats are decoded straight into their interleaved pixels and
// turned there, in place.
TEST_F(ConvertFormats, EveryRowBandHoldsItsOwnRows)
{
    struct Case {
        std::string flip, out, threads;
        std::vector<std::string> options;
        TypeDesc readAs;
        int height = 398;
    };
    const std::vector<std::string> logC = {"--set", "colorspace=LogC_WideGamut"};
    const std::vector<Case> cases = {
        {"0", "up.exr", "3", {}, TypeDesc::HALF},
        {"3", "turned.exr", "3", {}, TypeDesc::HALF},
        {"3", "float.exr", "3", {"-d", "float"}, TypeDesc::HALF},
        {"2", "one.exr", "1", {}, TypeDesc::HALF},
        {"3", "turned.ppm", "3", logC, TypeDesc::UINT16},
        {"0", "up.ppm", "3", logC, TypeDesc::UINT16},
        {"3", "short.ppm", "3", logC, TypeDesc::UINT16, 130},
        {"2", "rows.png", "1", logC, TypeDesc::UINT16},
        {"1", "columns.tif", "3", {"-d", "uint16", "--set", "colorspace=LogC_WideGamut"}, TypeDesc::UINT16},
        {"3", "half.tif", "3", {"--set", "colorspace=SceneLinear_Aces"}, TypeDesc::HALF},
        {"2", "dpx16.dpx", "3", {"-d", "uint16", "--set", "colorspace=LogC_WideGamut"}, TypeDesc::UINT16},
    };
    constexpr int width = 96;
    for (const auto& c : cases) {
        const std::string file = make("bands" + c.flip + "x" + std::to_string(c.height) + ".ari",
                                      {"--width", std::to_string(width), "--height", std::to_string(c.height), "--flip", c.flip});
        const bool aces = c.out.ends_with(".exr") || c.out == "half.tif";
        KelFB::FrameBuffer frame;
        decode(frame, file, {aces ? "colorspace=SceneLinear_Aces" : "colorspace=LogC_WideGamut"});
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--threads", c.threads, file, path(c.out)});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        const ImageRead image = readImage(path(c.out), c.readAs);
        ASSERT_EQ(image.imageSpec.width, width) << c.out;
        ASSERT_EQ(image.imageSpec.height, c.height) << c.out;
        EXPECT_EQ(samplesOff(image, frame, c.flip), 0) << c.out;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

// A job reuses its two frames' pixels: a frame of another size than the one last decoded into
// them (here the third, after two of one size) is decoded into planes of its own and
// interleaved, and every frame still holds its own samples.
TEST_F(ConvertFormats, AJobsReusedPixelsFollowEachFramesSize)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> frames = {
        {"1001", {"--width", "96", "--height", "130", "--flip", "3"}},
        {"1002", {"--width", "96", "--height", "130"}},
        {"1003", {"--width", "64", "--height", "90", "--flip", "2"}},
        {"1004", {"--width", "96", "--height", "130", "--flip", "1"}},
    };
    std::vector<std::string> files;
    for (const auto& [number, options] : frames) files.push_back(make("seq." + number + ".ari", options));
    const auto result = convert({"--jobs", "1", "--threads", "3", "--set", "colorspace=LogC_WideGamut",
                                 path("seq.####.ari"), path("seq.####.ppm")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        KelFB::FrameBuffer frame;
        decode(frame, files[i], {"colorspace=LogC_WideGamut"});
        const std::string out = path("seq." + frames[i].first + ".ppm");
        const ImageRead image = readImage(out, TypeDesc::UINT16);
        ASSERT_EQ(image.imageSpec.width, frame.width()) << out;
        ASSERT_EQ(image.imageSpec.height, frame.height()) << out;
        const auto& options = frames[i].second;
        const auto flip = std::find(options.begin(), options.end(), "--flip");
        EXPECT_EQ(samplesOff(image, frame, flip == options.end() ? "0" : *(flip + 1)), 0) << out;
    }
}

TEST_F(ConvertFormats, TechnicalReviewShowsMidGreyAtRec709sCode)
{
    // A flat 18% grey: LogC code 0.391, and Rec709's camera curve puts 0.18 at 0.409.
    const std::string file = make("grey.ari", {"--scene", "flat"});
    ASSERT_EQ(convert({file, path("logc.png")}).exitCode, 0);
    const auto review = convert({"--look", "technical", file, path("review.png")});
    ASSERT_EQ(review.exitCode, 0) << review.err;
    ASSERT_EQ(convert({"--look", "technical", file, path("review.jpg")}).exitCode, 0);
    const ImageRead logC = readImage(path("logc.png"), TypeDesc::UINT16);
    const ImageRead shown = readImage(path("review.png"), TypeDesc::UINT16);
    const ImageRead jpeg = readImage(path("review.jpg"), TypeDesc::UINT16);
    EXPECT_EQ(jpeg.imageSpec.format, TypeDesc::UINT8);
    const std::size_t centre = (18 * 64 + 32) * 3 + 1;
    EXPECT_NEAR(logC.samples[centre] / 65535.0, 0.391, 0.01);
    EXPECT_NEAR(shown.samples[centre] / 65535.0, 0.409, 0.01);
    EXPECT_NEAR(jpeg.samples[centre] / 65535.0, 0.409, 0.01);
    // Video frames are already display-referred: --review leaves them as they are.
    ASSERT_EQ(convert({"--review", "--set", "colorspace=Video_ITU709", file, path("video.png")}).exitCode, 0);
    ASSERT_EQ(convert({"--set", "colorspace=Video_ITU709", file, path("videoPlain.png")}).exitCode, 0);
    EXPECT_EQ(readText(path("video.png")), readText(path("videoPlain.png")));
}

TEST_F(ConvertFormats, UsageErrorsExitWithTwoAndWriteNothing)
{
    const std::string file = make("in.ari");
    const std::vector<std::vector<std::string>> bad = {
        {file},
        {file, path("x.bmp")},
        {file, path("x.exr"), "-d", "uint16"},
        {file, path("x.dpx"), "-d", "uint8"},
        {file, path("x.ppm"), "-d", "float"},
        {file, path("x.png"), "--compression", "zip"},
        {file, path("x.exr"), "--compression", "lzma"},
        {file, path("x.exr"), "--compression", "aces", "-d", "float"},
        {file, path("x.exr"), "--review"},
        {file, path("x.exr"), "--look", "technical"},
        {file, path("x.png"), "--look", "filmic"},
        {path("s.####.ari"), path("x.exr")},
        {file, path("x.exr"), "--frames", "1-3"},
        {path("s.####.ari"), path("x.####.exr"), "--frames", "5-1"},
        {path("s.####.ari"), path("x.####.exr"), "--frames", "1-9x0"},
        {path("s.####.ari"), path("x.####.exr"), "--frames", "1-2-3"},
        {file, path("x.exr"), "--jobs", "0"},
        {file, path("x.exr"), "--threads", "many"},
        {file, path("x.jpg"), "--quality", "0"},
        {file, path("x.jpg"), "--quality", "101"},
        {file, path("x.jpg"), "--quality", "high"},
        {file, path("x.png"), "--quality", "90"},
        {file, path("x.png"), "--resize", "50%"},
        {file, path("x.exr"), "--review", "--resize", "50%"},
        {file, path("x.png"), "--review", "--resize", "0%"},
        {file, path("x.png"), "--review", "--resize", "0x10"},
        {file, path("x.png"), "--review", "--resize", "64x"},
        {file, path("x.png"), "--review", "--resize", "64x36x2"},
        {file, path("x.png"), "--review", "--resize", "1001%"},
    };
    for (const auto& arguments : bad) {
        const auto result = convert(arguments);
        std::string shown;
        for (const auto& word : arguments) shown += word + " ";
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
    }
    EXPECT_EQ(filesLeft(), std::vector<std::string>{"in.ari"});
}

} // namespace
} // namespace ari::test
