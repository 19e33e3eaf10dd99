// iinfo and oiiotool, run as child processes with OIIO_LIBRARY_PATH set to the build: what any
// OpenImageIO program gets from an .ari file, and what survives into an EXR.
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "OiioTestSupport.h"

namespace arioiio::test {
namespace {

// Runs the OpenImageIO tools as child processes on .ari files written for each test, and checks
// their exit status, their printed text and the EXR files they leave. A test writes its input into
// the fixture's folder, calls runOiioTool, then searches the captured text or reopens the files in
// this process. Expected pixels come from DirectReader, which decodes the same file without
// OpenImageIO. Two plug-in settings are therefore in play: the children get theirs through the
// environment, this process through the suite's set-up, which must come before an .ari is opened
// here.
class ToolsRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBuiltPlugin(); }

    static std::unique_ptr<OIIO::ImageInput> openFile(const std::string& file)
    {
        // With no input object to ask, the reason for a failed open comes from the global
        // geterror. The failure is recorded but null is still returned, so callers assert on the
        // pointer before using it.
        auto input = OIIO::ImageInput::open(file);
        if (!input) ADD_FAILURE() << file << ": " << OIIO::geterror();
        return input;
    }
    static std::vector<float> readFloats(OIIO::ImageInput& input)
    {
        const OIIO::ImageSpec& imageSpec = description(input);
        std::vector<float> pixels(std::size_t(imageSpec.width) * imageSpec.height * imageSpec.nchannels);
        // Asking for TypeFloat makes OpenImageIO convert: integer samples are scaled to 0..1, half
        // samples only widened. A failed read marks the test failed and still returns the buffer.
        EXPECT_TRUE(input.read_image(0, 0, 0, imageSpec.nchannels, OIIO::TypeFloat, pixels.data())) << input.geterror();
        return pixels;
    }

    AriFolder folder;
};

TEST_F(ToolsRun, IinfoListsTheFrameAndItsMetadata)
{
    const std::string file = folder.writeAri("frame.ari", smallFields());
    const ProgramResult result = runOiioTool(IINFO_PATH, {"-v", file});
    ASSERT_EQ(result.exitCode, 0) << result.all();
    for (const char* line : {"3 channel, uint16 ari", "Make: \"ARRI\"", "Model: \"ALEXA\"",
                             "ARRI:Decoder/DebayerMode: \"ADA_5_SW\"", "ARRI:Content/ExposureIndex: 800",
                             "oiio:ColorSpace: \"ARRI LogC3 (EI800)\""})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " missing in\n" << result.out;
}

// The tools' thread budget reaches the decoder: iinfo's is every hardware thread, oiiotool's is
// its --threads; a count in IOARI_ARGS and the hint ari:threads are the user's and win.
TEST_F(ToolsRun, TheDecoderRunsOnTheToolsThreadsUnlessTheReaderIsToldOtherwise)
{
    const std::string file = folder.writeAri("frame.ari", smallFields());
    const std::string everyThread = std::to_string(std::thread::hardware_concurrency());
    struct Case {
        std::string program;
        std::vector<std::string> arguments;
        testsupport::Environment environment;
        std::string decoderThreads;
    };
    // Each row adds a stronger source for the count: 5 from IOARI_ARGS beats the tool's 3, and the
    // hint's 2 beats both. The last two rows also cover both spellings, "--threads 5" and
    // "--threads=5".
    const Case cases[] = {
        {IINFO_PATH, {"-v", file}, {}, everyThread},
        {OIIOTOOL_PATH, {"--threads", "3", "--info", "-v", file}, {}, "3"},
        {OIIOTOOL_PATH, {"--threads", "3", "--info", "-v", file}, {{"IOARI_ARGS", "--threads 5"}}, "5"},
        {OIIOTOOL_PATH, {"--threads", "3", "--iconfig", "ari:threads", "2", "--info", "-v", file},
         {{"IOARI_ARGS", "--threads=5"}}, "2"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runOiioTool(c.program, c.arguments, c.environment);
        ASSERT_EQ(result.exitCode, 0) << result.all();
        // The closing newline makes the number match whole; without it an expected 3 would also be
        // found in 32.
        const std::string line = "ARRI:Decoder/NumCPUs: " + c.decoderThreads + "\n";
        EXPECT_NE(result.out.find(line), std::string::npos) << line << " missing in\n" << result.out;
    }
}

TEST_F(ToolsRun, OiiotoolWritesAnExrWithTheReadersPixelsAndMetadata)
{
    auto imageSpec = smallFields();
    // The memcpy lengths are the text without its terminator, 8 and 14 characters. ProjectFps
    // counts thousandths, so 25000 comes out as 25/1. TimeCode holds two decimal digits per byte
    // with hours on top, so 0x10203000 reads 10:20:30:00.
    imageSpec.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) {
        std::memcpy(h.Camera.CameraModel, "ALEXA 35", 8);
        h.Camera.ProjectFps = 25000;
        h.Camera.Master.TimeCode = 0x10203000;
        std::memcpy(h.Lens.LensModel, "Ultra Prime 50", 14);
    };
    const std::string in = folder.writeAri("in.ari", imageSpec), out = folder.file("out.exr");
    const ProgramResult result = runOiioTool(OIIOTOOL_PATH, {in, "-o", out});
    ASSERT_EQ(result.exitCode, 0) << result.all();

    const auto exr = openFile(out);
    const auto ari = openFile(in);
    ASSERT_TRUE(exr && ari);
    EXPECT_EQ(description(*exr).format, OIIO::TypeHalf);  // EXR keeps 16-bit integers as half
    const auto pixels = readFloats(*exr);
    const auto expected = interleaved(*DirectReader::instance().decode(in));
    // The loop indexes both vectors with one counter, so unequal sizes have to stop the test here.
    ASSERT_EQ(pixels.size(), expected.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const float value = expected[i] / 65535.0f;
        // Half keeps 10 fraction bits, so the allowed error grows with the value: 32768 becomes
        // about 0.500008 and may be off by about 0.00049. The constant covers samples at or near
        // zero, where the relative part vanishes.
        ASSERT_NEAR(pixels[i], value, value / 1024.0f + 1e-7f) << "sample " << i;
    }

    // Every "ARRI:" attribute of the plug-in is in the EXR with the same value, and so are the
    // standard names EXR has fields for.
    int kept = 0;
    for (const OIIO::ParamValue& attribute : description(*ari).extra_attribs) {
        const std::string name = attribute.name().string();
        if (!name.starts_with("ARRI:")) continue;
        const OIIO::ParamValue* copy = description(*exr).find_attribute(name);
        ASSERT_TRUE(copy) << name << " was lost";
        // Values are compared as text, so a change of type that prints the same passes.
        EXPECT_EQ(copy->get_string(), attribute.get_string()) << name;
        ++kept;
    }
    // Without a lower bound the loop would also pass when the plug-in reported no "ARRI:"
    // attributes.
    EXPECT_GT(kept, 40);
    EXPECT_EQ(description(*exr).get_string_attribute("Model"), "ALEXA 35");
    EXPECT_EQ(description(*exr).get_string_attribute("Exif:LensModel"), "Ultra Prime 50");
    // A lost attribute yields a readable mismatch instead of a null dereference.
    const auto text = [&](const char* name) {
        const OIIO::ParamValue* value = description(*exr).find_attribute(name);
        return value ? value->get_string() : std::string("(missing)");
    };
    EXPECT_EQ(text("smpte:TimeCode"), "10:20:30:00");
    EXPECT_EQ(text("FramesPerSecond"), "25/1");
}

TEST_F(ToolsRun, OiiotoolHintsChangeTheOutput)
{
    const std::string in = folder.writeAri("in.ari", smallFields()), out = folder.file("aces.exr");
    const ProgramResult result = runOiioTool(
        OIIOTOOL_PATH, {"--iconfig", "ari:colorspace", "ACES", "--iconfig", "ari:proxyFactor", "2", in, "-o", out});
    ASSERT_EQ(result.exitCode, 0) << result.all();
    const auto exr = openFile(out);
    ASSERT_TRUE(exr);
    // proxyFactor 2 halves each side of the 320x180 frame.
    EXPECT_EQ(description(*exr).width, 160);
    EXPECT_EQ(description(*exr).height, 90);
    EXPECT_EQ(description(*exr).format, OIIO::TypeHalf);
    // The ACES primaries reach EXR's own chromaticities field.
    const OIIO::ParamValue* primaries = description(*exr).find_attribute("chromaticities");
    ASSERT_TRUE(primaries);
    // The field holds x and y for red, green, blue and white in turn, so index 0 is red x and
    // index 7 is white y.
    EXPECT_FLOAT_EQ(primaries->get_float_indexed(0), 0.7347f);
    EXPECT_FLOAT_EQ(primaries->get_float_indexed(7), 0.33767f);
    // Half in, half out: the samples are the reader's, bit for bit.
    std::vector<std::uint16_t> halves(160 * 90 * 3);
    // The 16-bit words hold raw half bits; requesting the file's own type avoids any conversion,
    // so the vectors can be compared exactly.
    ASSERT_TRUE(exr->read_image(0, 0, 0, 3, OIIO::TypeHalf, halves.data()));
    EXPECT_EQ(halves, interleaved(*DirectReader::instance().decode(in, {{"colorspace", std::string("ACES")},
                                                                        {"proxyFactor", 2}})));
}

TEST_F(ToolsRun, RefusalsReachTheUserAsTheToolsExitStatusAndMessage)
{
    const std::string good = folder.writeAri("good.ari", smallFields());
    // The input file is sound, so the refusal can come only from the hint's value.
    const ProgramResult badHint =
        runOiioTool(OIIOTOOL_PATH, {"--iconfig", "ari:debayer", "best", good, "-o", folder.file("x.exr")});
    EXPECT_EQ(badHint.exitCode, 1);
    EXPECT_NE(badHint.all().find("ari:debayer \"best\" is not a debayer mode; the names are: ADA_1_HW"),
              std::string::npos)
        << badHint.all();

    // OpenImageIO hands a file its reader refused to every other reader unless try_all_readers
    // is 0, and its raw reader opens truncated ARRI files without checking them.
    const auto bytes = ArriRaw::makeArriFile(smallFields(), ArriRaw::Scene::Flat);
    // Keeps only the first 10000 bytes, so the file ends before its image data does.
    const std::string hostile = folder.write("hostile.ari", {bytes.begin(), bytes.begin() + 10000});
    const ProgramResult refused = runOiioTool(IINFO_PATH, {"-v", hostile}, {{"OPENIMAGEIO_OPTIONS", "try_all_readers=0"}});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.all().find("image data needs"), std::string::npos) << refused.all();

    // The frame is good but IOARI_PLUGIN names a file that was never written, so loading the
    // decoder is what fails, and the message must carry that path.
    const ProgramResult noReader = runOiioTool(
        IINFO_PATH, {good}, {{"OPENIMAGEIO_OPTIONS", "try_all_readers=0"}, {"IOARI_PLUGIN", folder.file("none.so")}});
    EXPECT_EQ(noReader.exitCode, 1);
    EXPECT_NE(noReader.all().find("cannot load the ARRIRAW reader " + folder.file("none.so")), std::string::npos)
        << noReader.all();
}

} // namespace
} // namespace arioiio::test
