// `ari convert` of one frame to each format, sample type and compression: every sample read back
// (with OpenImageIO; PPM by hand) is the decoded frame's as the format stores it, on a frame of
// several TIFF strips and PNG bands; and the orientation is applied or kept.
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
enum class Expect {
    Exact16,    // the 16-bit code itself, read as 16 bits
    HalfExact,  // the half sample itself, read as half
    HalfOf16,   // the half nearest s / 65535, read as half
    HalfTo16,   // a half sample, clamped to 0..1, in 16 bits
    Bits,       // the nearest code of `bits` bits, read as float
    FloatOf16,  // s / 65535 as a float, read as float
};

// The code a file of `bits` integer bits holds for the 16-bit code `s`: the nearest.
long nearestCode(std::uint16_t s, int bits)
{
    const long maximum = (1L << bits) - 1;
    return (s * maximum + 32767) / 65535;
}

// `code`: the sample read as 16 bits or half bits; `value`: read as a float.
bool matches(Expect expect, int bits, std::uint16_t stored, std::uint16_t code, double value)
{
    switch (expect) {
    case Expect::Exact16:
    case Expect::HalfExact: return stored == code;
    case Expect::HalfOf16: return half(stored / 65535.0f).bits() == code;
    case Expect::HalfTo16: {
        half h;
        h.setBits(stored);
        return std::lround(std::clamp(static_cast<float>(h), 0.0f, 1.0f) * 65535.0f) == code;
    }
    case Expect::Bits: return std::lround(value * ((1 << bits) - 1)) == nearestCode(stored, bits);
    case Expect::FloatOf16: return static_cast<float>(value) == stored / 65535.0f;
    }
    return false;
}

TEST_F(ConvertFormats, EverySampleReadsBackAsEncoded)
{
    // 130 x 150: five 32-row TIFF strips (the last short) and three 64-row PNG bands.
    constexpr int width = 130, height = 150;
    struct Case {
        std::string out;
        std::vector<std::string> options;
        bool aces;
        Expect expect;
        int bits;              // for Expect::Bits
        std::string fileType;  // the sample type OpenImageIO reports for the file
    };
    const std::vector<Case> cases = {
        {"frame.exr", {"--set", "colorspace=LogC_WideGamut"}, false, Expect::HalfOf16, 16, "half"},
        {"aces.exr", {}, true, Expect::HalfExact, 16, "half"},
        {"float.exr", {"-d", "float"}, true, Expect::HalfExact, 32, "float"},
        {"zip.tif", {}, false, Expect::Exact16, 16, "uint16"},
        {"none.tif", {"--compression", "none"}, false, Expect::Exact16, 16, "uint16"},
        {"lzw.tif", {"--compression", "lzw"}, false, Expect::Exact16, 16, "uint16"},
        {"u8.tif", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
        {"float.tif", {"-d", "float"}, false, Expect::FloatOf16, 32, "float"},
        {"aces.tif", {}, true, Expect::HalfExact, 32, "float"},
        {"acesNone.tif", {"--compression", "none"}, true, Expect::HalfExact, 32, "float"},
        {"u16.png", {}, false, Expect::Exact16, 16, "uint16"},
        {"u8.png", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
        {"u10.dpx", {}, false, Expect::Bits, 10, "uint10"},
        {"u12.dpx", {"-d", "uint12"}, false, Expect::Bits, 12, "uint12"},
        {"u16.dpx", {"-d", "uint16"}, false, Expect::Exact16, 16, "uint16"},
        {"u16.ppm", {}, false, Expect::Exact16, 16, "uint16"},
        {"aces.ppm", {}, true, Expect::HalfTo16, 16, "uint16"},
        {"u8.ppm", {"-d", "uint8"}, false, Expect::Bits, 8, "uint8"},
    };
    const std::string file = make("in.ari", {"--width", std::to_string(width), "--height", std::to_string(height)});
    KelFB::FrameBuffer logC, aces;
    decode(logC, file);
    decode(aces, file, {"colorspace=SceneLinear_Aces"});
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        if (c.aces) arguments.insert(arguments.begin(), {"--set", "colorspace=SceneLinear_Aces"});
        arguments.insert(arguments.end(), {file, path(c.out)});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        // Floats through OpenImageIO's conversion; PPM by hand in 16 bits (readImage).
        const bool ppm = c.out.ends_with(".ppm");
        const bool asFloat = !ppm && (c.expect == Expect::Bits || c.expect == Expect::FloatOf16);
        const bool asHalf = c.expect == Expect::HalfExact || c.expect == Expect::HalfOf16;
        const FloatRead floats = asFloat ? readFloatImage(path(c.out)) : FloatRead{};
        const ImageRead codes = asFloat ? ImageRead{} : readImage(path(c.out), asHalf ? TypeDesc::HALF : TypeDesc::UINT16);
        const OIIO::ImageSpec& header = asFloat ? floats.imageSpec : codes.imageSpec;
        ASSERT_EQ(header.width, width) << c.out;
        ASSERT_EQ(header.height, height) << c.out;
        ASSERT_EQ(header.nchannels, 3) << c.out;
        const int bits = header.get_int_attribute("oiio:BitsPerSample", 0);
        const std::string fileType = bits == 10 || bits == 12 ? "uint" + std::to_string(bits) : header.format.c_str();
        EXPECT_EQ(fileType, c.fileType) << c.out;
        const KelFB::FrameBuffer& reference = c.aces ? aces : logC;
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    const std::size_t i = (std::size_t(y) * width + x) * 3 + ch;
                    const std::uint16_t code = asFloat ? 0 : codes.samples[i];
                    const double value = asFloat ? floats.samples[i] : code / 65535.0;
                    wrong += !matches(c.expect, c.bits, stored(reference, ch, x, y), code, value);
                }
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
