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

// Runs the real program against files in a folder that belongs to one test: gtest builds a new
// fixture object for each test, so folder_ is made anew and a name such as x.ari or bad.ari can be
// used in several tests. Tests that expect success build their inputs with make(); tests of
// refused arguments call runAri themselves, because make() expects exit status 0.
class InfoAndMake : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder_.file(name); }

    // Makes a small file; extra options after the defaults win.
    std::string make(const std::string& name, std::vector<std::string> options = {})
    {
        // The order matters: defaults, then the test's options, then the output path. A repeated
        // option overrides the earlier one, so a test states just what differs from a 64x36
        // gradient.
        std::vector<std::string> arguments = {"make", "--width", "64", "--height", "36", "--scene", "gradient"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(path(name));
        const auto result = runAri(arguments, cleanEnvironment);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns a string. After a failure the test therefore goes on
        // with the path of a file that may not exist.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path(name);
    }

    static bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

private:
    testsupport::TempFolder folder_;
};

TEST_F(InfoAndMake, TheProbeLineShowsWhatMakeWrote)
{
    // The --flip value is not the orientation number: 1 is reported as orientation 2 here, while 3
    // comes back as 3 in the decode test below.
    const std::string file = make("squeezed.ari", {"--squeeze", "2", "--flip", "1"});
    const auto result = runAri({"info", file}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Comparing the whole list of lines also proves that nothing else is printed on stdout.
    EXPECT_EQ(result.outLines(),
              std::vector<std::string>{file + ": 64x36, 3 channels, uint16, pixel aspect 2, orientation 2, LogC_WideGamut"});
}

TEST_F(InfoAndMake, JsonHasTheRecordTheTaggingAndEveryAttribute)
{
    // The active area is left, top, width, height: 60x32 starting at 2,2 inside the 64x36 raster
    // (2 + 60 = 62, 2 + 32 = 34). The report gives the active size, hence width 60 and height 32
    // below.
    const std::string file = make("tagged.ari", {"--ei", "1600", "--content-version", "7", "--active", "2,2,60,32"});
    const auto result = runAri({"info", "--json", file}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string json = result.lastOutLine();
    // rfind(text, 0) == 0 means "starts with". It fixes the order and the number format of the
    // leading keys; the expected text stops inside the rgbToXYZ matrix, so the later coefficients
    // are not compared.
    EXPECT_EQ(json.rfind("{\"file\":\"" + file + "\",\"width\":60,\"height\":32,\"channels\":3,\"dataType\":\"uint16\","
                         "\"pixelAspectRatio\":1,\"orientation\":1,\"timecode\":null,\"fps\":null,"
                         "\"transferFunction\":\"ArriLogC\","
                         "\"primaryColorSpace\":\"ArriWideGamut\",\"primaries\":null,\"rgbToXYZ\":[0.5983964,0.271261,",
                         0),
              0u)
        << json;
    // These can stand anywhere in the line, except that the two braces after PixelAspectRatio
    // require it to be the last attribute, closing the attribute object and the record together.
    for (const char* part : {"\"ARRI-Decoder/ISO\":1600", "\"ARRI-Content/Version\":7", "\"PixelAspectRatio\":1}}",
                             "\"ARRI-Image/ActiveImage\":\"2 2 60 32\"", "\"ARRI-Decoder/ColorSpace\":\"LogC_WideGamut\""})
        EXPECT_TRUE(contains(json, part)) << part << " in " << json;
}

TEST_F(InfoAndMake, StringAttributesLoseTheirPaddingAndKeepItWithRaw)
{
    // Camera type: 'A', 0xE9, then NUL padding to 8 bytes; an all-padding text becomes empty.
    const std::string file = make("bytes.ari", {"--camera", "A\xE9"});
    const auto trimmed = runAri({"info", "--json", file}, cleanEnvironment);
    ASSERT_EQ(trimmed.exitCode, 0) << trimmed.err;
    // The single byte 0xE9 is read as Latin-1 and written as UTF-8, C3 A9, since JSON text has to
    // be valid Unicode.
    EXPECT_TRUE(contains(trimmed.out, "\"ARRI-Camera/CameraType\":\"A\xC3\xA9\",")) << trimmed.out;
    EXPECT_TRUE(contains(trimmed.out, "\"ARRI-Clip/ReelName\":\"\",")) << trimmed.out;
    // Searches the whole output, so it covers the padding of every string attribute and not just
    // the two above. The text looked for is the six-character JSON escape, not a NUL byte.
    EXPECT_FALSE(contains(trimmed.out, "\\u0000")) << trimmed.out;
    const auto raw = runAri({"info", "--json", "--raw", file}, cleanEnvironment);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    // Two characters and six escaped NULs make up the field's 8 bytes; the accented letter counts
    // as one, as it is one byte in the file.
    EXPECT_TRUE(contains(raw.out, "\"ARRI-Camera/CameraType\":\"A\xC3\xA9\\u0000\\u0000\\u0000\\u0000\\u0000\\u0000\""))
        << raw.out;
}

TEST_F(InfoAndMake, DecodeReportsTheFrameAndItsPlanes)
{
    const std::string file = make("decode.ari", {"--flip", "3"});
    const auto result = runAri({"info", "--json", "--decode", "--set", "colorspace=ACES", "--set", "debayer=ADA_1_HW", file},
                               cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string json = result.lastOutLine();
    // With --decode the record describes the decoded frame: half, where the same kind of file is
    // reported as uint16 without it.
    EXPECT_TRUE(contains(json, "\"width\":64,\"height\":36,\"channels\":3,\"dataType\":\"half\"")) << json;
    // Red, green, blue and white point as x,y pairs. The comparison is on text, so it also depends
    // on 0.0001 being printed as 1e-04.
    EXPECT_TRUE(contains(json, "\"primaryColorSpace\":\"ACES\",\"primaries\":[0.7347,0.2653,0,1,1e-04,-0.077,0.32168,0.33767]"))
        << json;
    // R is checked in full and must come before G; the text ends at G's name, so the rest of that
    // plane is not checked.
    EXPECT_TRUE(contains(json, "\"planes\":[{\"name\":\"R\",\"width\":64,\"height\":36,\"dataType\":\"half\",\"orientation\":3},"
                               "{\"name\":\"G\""))
        << json;
}

TEST_F(InfoAndMake, VerboseListsEveryAttribute)
{
    const std::string file = make("verbose.ari");
    const auto result = runAri({"info", "-v", file}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Stops before the value, so the check holds whatever number of CPUs is reported.
    EXPECT_TRUE(contains(result.out, "\n  ARRI-Decoder/NumCPUs = int ")) << result.out;
    // Trailing padding is left out; control bytes inside a text are escaped.
    EXPECT_TRUE(contains(result.out, "\n  ARRI-Camera/CameraType = string \"ALEXA\"\n")) << result.out;
}

TEST_F(InfoAndMake, MakeTakesASceneLinearImage)
{
    // 65 x 37 mid grey with a brighter right half: the raster is cut to whole Bayer quads.
    const int width = 65, height = 37;
    // Array2D takes rows first, so pixels are addressed [y][x]. Columns 0 to 31 are 0.18 and 32 to
    // 64 are 0.72, a factor of four, which is two stops.
    Imf::Array2D<Imf::Rgba> pixels(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y][x] = x < 32 ? Imf::Rgba(0.18f, 0.18f, 0.18f) : Imf::Rgba(0.72f, 0.72f, 0.72f);
    const std::string image = path("linear.exr");
    {
        // The inner block destroys the writer before ari opens the image: OpenEXR completes the
        // file, with its line offset table, in the destructor.
        Imf::RgbaOutputFile out(image.c_str(), width, height, Imf::WRITE_RGB);
        // The strides are counted in pixels, not bytes: 1 to the next pixel, width to the next
        // row.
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
    // The array must match the converted image, 64 wide and 36 high, because readPixels writes
    // straight into it; its last row number, 35, is inclusive.
    Imf::Array2D<Imf::Rgba> back(36, 64);
    in.setFrameBuffer(&back[0][0], 1, 64);
    in.readPixels(0, 35);
    // Row 18 is the middle row, and columns 10 and 50 lie well inside each half, away from the
    // edge at 32 where debayering mixes the two levels.
    const Imf::Rgba dark = back[18][10], bright = back[18][50];
    // Checking each channel against the same value tests neutrality as well as level: 0.17 to 0.19
    // here, 0.68 to 0.76 for the bright half.
    for (float v : {float(dark.r), float(dark.g), float(dark.b)}) EXPECT_NEAR(v, 0.18f, 0.01f);
    for (float v : {float(bright.r), float(bright.g), float(bright.b)}) EXPECT_NEAR(v, 0.72f, 0.04f);

    // The size comes from the image, so giving --width with it is a usage error (2) even when the
    // value would fit. An image that cannot be read is a failure of the run (1).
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
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before ari reads it.
    std::ofstream(bad, std::ios::binary).write(reinterpret_cast<const char*>(junk.data()), 100);
    const auto result = runAri({"info", bad, path("missing.ari"), good}, cleanEnvironment);
    EXPECT_EQ(result.exitCode, 1);
    // stdout holds the report only; the plug-in's own line reaches stderr after the file's name,
    // and each file is named once.
    const auto lines = result.outLines();
    ASSERT_EQ(lines.size(), 1u) << result.out;
    EXPECT_EQ(lines.front().rfind(good + ": 64x36", 0), 0u) << result.out;
    const std::vector<std::string> errors = testsupport::splitLines(result.err);
    // Two lines for the junk file, first the reader's and then ari's own, and one for the missing
    // file, in the order of the arguments.
    ASSERT_EQ(errors.size(), 3u) << result.err;
    EXPECT_EQ(errors[0].rfind(bad + ": ERROR: ARI: reading metadata: ", 0), 0u) << result.err;
    EXPECT_EQ(errors[1].rfind(bad + ": ARI: ", 0), 0u) << result.err;
    EXPECT_EQ(errors[2], path("missing.ari") + ": cannot open: No such file or directory");

    const auto quiet = runAri({"info", "-q", bad, good}, cleanEnvironment);
    EXPECT_EQ(testsupport::splitLines(quiet.err).size(), 1u) << quiet.err;  // -q: the failure only
    EXPECT_EQ(quiet.err.find("ERROR: ARI"), std::string::npos) << quiet.err;
}

// What the reader prints never lands among the JSON lines, so the output parses as it is (one
// good file: one object, whichever comes first).
TEST_F(InfoAndMake, JsonStaysParseableWhenTheReaderPrintsAnError)
{
    const std::string good = make("good.ari", {"--timecode", "10:00:00:00", "--fps", "25"});
    const std::string bad = path("bad.ari");
    std::ofstream(bad, std::ios::binary) << std::string(5000, 'x');
    // The reader's refusal of IOARI_ARGS, printed when it is made, goes the same way.
    auto environment = cleanEnvironment;
    environment["IOARI_ARGS"] = "--nonsense";
    // Both orders are needed: an error printed before the first object and one printed after it
    // could each spoil the output in a different way.
    for (const std::string& first : {bad, good}) {
        const auto result = runAri({"info", "--json", first, first == bad ? good : bad}, environment);
        // This message comes before any file is handled, so it carries the program's name and not
        // a file's.
        EXPECT_EQ(result.err.rfind("ari: ERROR: IOARI_ARGS: ", 0), 0u) << result.err;
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(contains(result.err, bad + ": ERROR: ARI: ")) << result.err;
        const std::string json = path("info.json");
        std::ofstream(json) << result.out;
        // json.tool accepts a single JSON value and fails on extra text, so one stray line on
        // stdout gives a non-zero exit status.
        const auto parsed = testsupport::runProgram({"/bin/sh", "-c", "python3 -m json.tool < '" + json + "'"});
        EXPECT_EQ(parsed.exitCode, 0) << result.out << parsed.err;
        // The line break and four spaces are json.tool's own layout. The time code is a string,
        // but fps has to be a bare number.
        EXPECT_TRUE(contains(parsed.out, "\"timecode\": \"10:00:00:00\",\n    \"fps\": 25,")) << parsed.out;
    }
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
        {{"--scene", "sample"}, "\"ARRI-Lens/LensModel\":\"Sample Prime 35\","},
        {{"--scene", "sample"}, "\"ARRI-Camera/Master\":\"01:00:00:00\""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The counter gives each case a file of its own, as all cases share the test's folder.
        const std::string file = make("layout" + std::to_string(n++) + ".ari", c.options);
        const auto result = runAri({"info", "--json", file}, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(contains(result.out, c.expected)) << c.expected << " in " << result.out;
    }
}

// Drop-frame labels skip the first frame numbers of every minute not divisible by ten (two at
// 29.97, four at 59.94); a sequence's time code runs past them and wraps at midnight.
TEST_F(InfoAndMake, DropFrameTimeCodesRunAsTheClockDoes)
{
    struct Case {
        std::string fps, timeCode;
        std::vector<std::string> expected;
    };
    // The semicolon before the frame number asks for drop-frame; the report prints a colon either
    // way. The first and last cases show the difference: after 00:00:59 frame 29 comes 00:01:00:02
    // with drop-frame and 00:01:00:00 without.
    const std::vector<Case> cases = {
        {"29.97", "00:00:59;28", {"00:00:59:28", "00:00:59:29", "00:01:00:02", "00:01:00:03"}},
        {"29.97", "00:09:59;29", {"00:09:59:29", "00:10:00:00"}},
        {"29.97", "10:00:00;00", {"10:00:00:00", "10:00:00:01"}},
        {"59.94", "00:00:59;59", {"00:00:59:59", "00:01:00:04"}},
        {"59.94", "01:19:59;59", {"01:19:59:59", "01:20:00:00"}},
        {"29.97", "23:59:59;29", {"23:59:59:29", "00:00:00:00"}},
        {"29.97", "00:00:59:29", {"00:00:59:29", "00:01:00:00"}},  // non-drop at the same rate
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string pattern = "df" + std::to_string(n++) + ".#.ari";
        // The number of frames follows from the expected list: four labels give --frames 1-4, and
        // make writes one file for each number in place of the #.
        make(pattern, {"--fps", c.fps, "--timecode", c.timeCode, "--frames", "1-" + std::to_string(c.expected.size())});
        const auto result = runAri({"info", path(pattern)}, cleanEnvironment);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> read;
        // The time code is the last word of a probe line when the file has one, so it is whatever
        // follows the last space.
        for (const auto& lineText : result.outLines()) read.push_back(lineText.substr(lineText.rfind(' ') + 1));
        EXPECT_EQ(read, c.expected) << c.fps << " " << c.timeCode;
    }
}

// What the reader would refuse is refused up front with the reader's reason and limit (an odd
// height was written, and only the reader refused it); nothing is written.
TEST_F(InfoAndMake, MakeRefusesWhatItsReaderWouldRefuseSayingWhy)
{
    struct Case {
        std::vector<std::string> options;
        std::string reason;  // the first line of stderr
    };
    // In the 32768 x 32768 case each side is within its own limit, so the refusal comes from the
    // pixel count, four times the one allowed. At 29.97 the message speaks of 30 fps, because
    // labels count 30 frames to the second.
    const std::vector<Case> cases = {
        {{"--height", "37"}, "ari: the reader would refuse that file: image height 37 is odd, it must be even"},
        {{"--scene", "sample", "--height", "37"}, "ari: the reader would refuse that file: image height 37 is odd, it must be even"},
        {{"--width", "40000"}, "ari: the reader would refuse that file: image width 40000 is outside 2..32768"},
        {{"--width", "32768", "--height", "32768"},
         "ari: the reader would refuse that file: image size 32768 x 32768 = 1073741824 pixels exceeds the limit of 268435456"},
        {{"--data-type", "3"}, "ari: the reader would refuse that file: image data type 3 is not 1 (12-bit packed), "
                               "2 (12-bit in 16-bit words) or 4 (16-bit)"},
        {{"--timecode", "01:00:00:24", "--fps", "24"},
         "ari: --timecode 01:00:00:24: frame 24 does not exist at 24 fps (its frames are 00 to 23)"},
        {{"--timecode", "01:00:00:30", "--fps", "29.97"},
         "ari: --timecode 01:00:00:30: frame 30 does not exist at 30 fps (its frames are 00 to 29)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"make", "--width", "64", "--height", "36"};
        // Placed after the defaults, so --height 37 replaces the 36 given first.
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(path("x.ari"));
        const auto result = runAri(arguments, cleanEnvironment);
        EXPECT_EQ(result.exitCode, 2) << c.reason;
        // Just the first line is compared; whatever follows the reason on stderr is left open.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')), c.reason);
    }
    // path("") is the test's folder itself. Counting its entries catches a file left under any
    // name, not just x.ari.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator()), 0);
}

TEST_F(InfoAndMake, MakeCreatesItsFolderAndIsSilentWithQ)
{
    const auto made = runAri({"make", "--width", "64", "--height", "36", path("new/deeper/one.ari")}, cleanEnvironment);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    // 64 x 36 pixels at 12 bits, packed, take 3456 bytes; the other 4096 of the 7552 are not pixel
    // data.
    EXPECT_EQ(made.out, path("new/deeper/one.ari") + ": 64x36, data type 1, 7552 bytes\n");
    const auto quiet = runAri({"make", "-q", "--width", "64", "--height", "36", "--frames", "1-2", path("seq/s.#.ari")},
                              cleanEnvironment);
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out + quiet.err, "");
    // Reads both results back, which shows that the silent run did write its sequence.
    EXPECT_EQ(runAri({"info", path("new/deeper/one.ari"), path("seq/s.#.ari")}, cleanEnvironment).exitCode, 0);
}

TEST_F(InfoAndMake, UsageErrorsExitWithTwoAndWriteNothing)
{
    // No x.ari exists for the info cases, yet they must give 2 and not the 1 of a missing file:
    // arguments are checked before files are opened. Among the time codes, ;01 is skipped at 29.97
    // (frames 0 and 1) and ;03 at 59.94 (0 to 3), while ;30 is past the last frame, 29.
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
        {"make", "--fps", "29.97", "--timecode", "00:01:00;01", path("x.ari")},  // a label drop frame skips
        {"make", "--fps", "59.94", "--timecode", "00:01:00;03", path("x.ari")},
        {"make", "--fps", "25", "--timecode", "00:01:00;05", path("x.ari")},  // no drop frame at 25
        {"make", "--timecode", "00:01:00;05", path("x.ari")},
        {"make", "--fps", "29.97", "--timecode", "00:00:00;30", path("x.ari")},
    };
    for (const auto& arguments : bad) {
        const auto result = runAri(arguments, cleanEnvironment);
        // Joined into one string so that a failure shows which command line caused it.
        std::string shown;
        for (const auto& word : arguments) shown += word + " ";
        EXPECT_EQ(result.exitCode, 2) << shown << "\n" << result.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("x.ari")));
    // An empty folder also covers y.ari, the second output of the case that names two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path("")), std::filesystem::directory_iterator()), 0);
}

} // namespace
} // namespace ari::test
