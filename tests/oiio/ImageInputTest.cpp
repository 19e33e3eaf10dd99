// The plug-in inside this process, through OpenImageIO's ImageInput: what open reports, the
// pixels it delivers, the hints, and the files and settings it refuses.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "OiioTestSupport.h"

namespace arioiio::test {
namespace {

// Tests write synthetic files into folder, open them through openAri or refusal, and compare the
// ImageSpec, the pixels or the message with a table or a direct decode. The plug-in has to be set
// up before the first ImageInput is created, which SetUpTestSuite does once for all tests. Tests
// that change OpenImageIO's attributes put them back, because these are process-wide and later
// tests would run with them.
class ImageInputPlugin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBuiltPlugin(); }

    // Our input itself, so that a refused file is not handed on to other formats' readers.
    static std::unique_ptr<OIIO::ImageInput> openAri(const std::string& file, const OIIO::ImageSpec& config,
                                                     std::string& error)
    {
        auto input = OIIO::ImageInput::create("ari");
        if (!input) throw std::runtime_error("no ari input: " + OIIO::geterror());
        OIIO::ImageSpec imageSpec;
        if (input->open(file, imageSpec, config)) return input;
        // The message belongs to this input, which is destroyed on return, so it is copied out
        // first.
        error = input->geterror();
        return nullptr;
    }
    // For files that must open. A refusal is recorded but does not stop the test, and the result
    // is then null, so callers assert on it before use.
    static std::unique_ptr<OIIO::ImageInput> openAri(const std::string& file, const Settings& settings = {})
    {
        std::string error;
        auto input = openAri(file, hintsFor(settings), error);
        if (!input) ADD_FAILURE() << file << ": " << error;
        return input;
    }
    // For files or hints that must be refused. If the file opens after all, the failure is
    // recorded here and the returned text is empty, so a search for a message part fails as well.
    static std::string refusal(const std::string& file, const Settings& settings)
    {
        std::string error;
        auto input = openAri(file, hintsFor(settings), error);
        EXPECT_FALSE(input) << "opened although it should not";
        return error;
    }

    // Reads in the native format, so no conversion hides a difference. Half samples are kept as
    // their 16-bit patterns, which lets one buffer type serve both formats; a native format of
    // another sample size would not fit this buffer.
    static std::vector<std::uint16_t> readAll(OIIO::ImageInput& input)
    {
        const OIIO::ImageSpec& imageSpec = description(input);
        std::vector<std::uint16_t> pixels(std::size_t(imageSpec.width) * imageSpec.height * imageSpec.nchannels);
        EXPECT_TRUE(input.read_image(0, 0, 0, imageSpec.nchannels, imageSpec.format, pixels.data())) << input.geterror();
        return pixels;
    }

    AriFolder folder;
};

TEST_F(ImageInputPlugin, OpenDescribesTheFrameTheReaderProbes)
{
    auto imageSpec = smallFields();
    // Without an anamorphFactor hint the squeeze is only described: the width stays 320 and
    // PixelAspectRatio becomes 2. With the hint, as tested further down, the frame is widened and
    // the ratio stays 1.
    imageSpec.lensSqueeze = 2.0f;
    const std::string file = folder.writeAri("squeezed.ari", imageSpec);
    const auto input = openAri(file);
    ASSERT_TRUE(input);
    const OIIO::ImageSpec& s = description(*input);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 180);
    EXPECT_EQ(s.nchannels, 3);
    EXPECT_EQ(s.format, OIIO::TypeUInt16);
    EXPECT_EQ(s.channelnames, (std::vector<std::string>{"R", "G", "B"}));
    EXPECT_FLOAT_EQ(s.get_float_attribute("PixelAspectRatio"), 2.0f);
    EXPECT_EQ(s.get_int_attribute("Orientation"), 1);
    EXPECT_EQ(s.get_string_attribute("oiio:ColorSpace"), "ARRI LogC3 (EI800)");
    EXPECT_EQ(s.get_string_attribute("Make"), "ARRI");
    EXPECT_EQ(s.get_string_attribute("ARRI:Decoder/ColorSpace"), "LogC_WideGamut");
    EXPECT_EQ(s.get_string_attribute("ARRI:TransferFunction"), "ArriLogC");
}

TEST_F(ImageInputPlugin, HeaderFlipBecomesExifOrientation)
{
    // Pairs of header flip and EXIF orientation. 1 mirrors left to right (EXIF 2), 2 turns top to
    // bottom (EXIF 4), and both together are a half turn (EXIF 3). The value 7 is expected to read
    // as upright.
    const std::pair<std::uint32_t, int> table[] = {{0, 1}, {1, 2}, {2, 4}, {3, 3}, {7, 1}};
    for (const auto& [flip, orientation] : table) {
        auto imageSpec = smallFields(64, 36);
        imageSpec.flip = flip;
        const auto input = openAri(folder.writeAri("flip" + std::to_string(flip) + ".ari", imageSpec));
        ASSERT_TRUE(input);
        EXPECT_EQ(description(*input).get_int_attribute("Orientation"), orientation) << "flip " << flip;
    }
}

// Header fields under the names every OpenImageIO program knows, and every reader attribute
// under "ARRI:" with the reader's own value.
TEST_F(ImageInputPlugin, MetadataUnderStandardNamesAndTheArriPrefix)
{
    auto imageSpec = smallFields(64, 36);
    imageSpec.exposureIndex = 1600;
    // Sets the fields in the header's own units; the expectations below are the same values after
    // conversion to the standard names.
    imageSpec.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) {
        // Copies the 13 characters without a terminating null; the lens model below is copied the
        // same way with 18.
        std::memcpy(h.Camera.CameraModel, "ALEXA Mini LF", 13);
        h.Camera.CameraSerialNumber = 23456;
        // Date and time are stored as decimal digits in hex places: 0x20240317 reads as
        // 2024:03:17.
        h.Camera.SysImageCreationDate = 0x20240317;
        // 0x13450712 gives 13:45:07; the last two digits, 12, have no place in DateTime.
        h.Camera.SysImageCreationTime = 0x13450712;
        // Microseconds: 20000 becomes 0.02 seconds.
        h.Camera.ExposureTime = 20000;
        // Thousandths of a frame per second. 23976 must come out as the exact fraction 24000/1001,
        // not as 23976/1000.
        h.Camera.ProjectFps = 23976;
        h.Camera.Master.TimeCode = 0x01020304;
        std::memcpy(h.Lens.LensModel, "Signature Prime 35", 18);
        h.Lens.FocalLengthMM = 35;
        // Thousandths of an f-number: 2800 becomes 2.8.
        h.Lens.Aperture = 2800;
    };
    const std::string file = folder.writeAri("described.ari", imageSpec);
    const auto input = openAri(file);
    ASSERT_TRUE(input);
    const OIIO::ImageSpec& s = description(*input);
    EXPECT_EQ(s.get_string_attribute("Model"), "ALEXA Mini LF");
    EXPECT_EQ(s.get_string_attribute("DateTime"), "2024:03:17 13:45:07");
    EXPECT_FLOAT_EQ(s.get_float_attribute("ExposureTime"), 0.02f);
    EXPECT_FLOAT_EQ(s.get_float_attribute("FNumber"), 2.8f);
    EXPECT_EQ(s.get_int_attribute("Exif:ISOSpeedRatings"), 1600);
    EXPECT_FLOAT_EQ(s.get_float_attribute("Exif:FocalLength"), 35.0f);
    EXPECT_EQ(s.get_string_attribute("Exif:LensModel"), "Signature Prime 35");
    EXPECT_EQ(s.get_string_attribute("Exif:BodySerialNumber"), "23456");
    EXPECT_EQ(s.get_string_attribute("oiio:ColorSpace"), "ARRI LogC3 (EI1600)");

    // The lookup names the type as well, so a time code stored as a plain integer would not be
    // found. The first of its two words must be the header's word unchanged.
    const OIIO::ParamValue* timeCode = s.find_attribute("smpte:TimeCode", OIIO::TypeTimeCode);
    ASSERT_TRUE(timeCode);
    EXPECT_EQ(static_cast<const unsigned*>(timeCode->data())[0], 0x01020304u);
    const OIIO::ParamValue* fps = s.find_attribute("FramesPerSecond", OIIO::TypeRational);
    ASSERT_TRUE(fps);
    EXPECT_EQ(static_cast<const int*>(fps->data())[0], 24000);
    EXPECT_EQ(static_cast<const int*>(fps->data())[1], 1001);

    // The direct probe on OpenImageIO's threads, as the plug-in's.
    int threads = 0;
    // The thread count is itself one of the attributes compared below, so the probe has to be
    // given the same count as the plug-in or that one would differ.
    OIIO::getattribute("threads", threads);
    const auto probe = DirectReader::instance().probe(file, {{"threads", threads}});
    int checked = 0;
    for (const auto& attribute : probe->metadata.attributes()) {
        const std::string& name = attribute->name();
        if (name == "PixelAspectRatio") continue;
        // An ARRI- or ARRI/ prefix is five characters long and is replaced, not doubled: ARRI/X
        // becomes ARRI:X, while a plain X also becomes ARRI:X.
        const std::string arri = name.starts_with("ARRI-") || name.starts_with("ARRI/") ? "ARRI:" + name.substr(5)
                                                                                        : "ARRI:" + name;
        if (const auto* text = dynamic_cast<const KelFB::StringAttribute*>(attribute.get())) {
            // Text is cut at its first null character. Without one, find gives npos and substr
            // keeps the whole string.
            const std::string value = text->value().substr(0, text->value().find('\0'));
            if (value.empty()) continue;  // unset text fields are left out
            EXPECT_EQ(s.get_string_attribute(arri), value) << arri;
        } else if (const auto* whole = dynamic_cast<const KelFB::IntAttribute*>(attribute.get())) {
            // The fallback is the expected value plus one, so a missing attribute can never look
            // like a match.
            EXPECT_EQ(s.get_int_attribute(arri, whole->value() + 1), whole->value()) << arri;
        } else if (const auto* real = dynamic_cast<const KelFB::FloatAttribute*>(attribute.get())) {
            // NAN as the fallback equals nothing, so a missing attribute fails here too.
            EXPECT_EQ(s.get_float_attribute(arri, NAN), real->value()) << arri;
        } else {
            // Attributes of other types are checked for presence only.
            EXPECT_TRUE(s.find_attribute(arri)) << arri;
        }
        ++checked;
    }
    // Keeps the loop from passing on an empty or nearly empty attribute list.
    EXPECT_GT(checked, 40);
}

// Each row: the hints, and what the ImageSpec must then say. The pixels must be those of a direct
// decode with the same settings, byte for byte.
TEST_F(ImageInputPlugin, HintsReachTheReaderAndPixelsEqualADirectDecode)
{
    struct Case {
        Settings settings;
        int width, height;
        OIIO::TypeDesc format;
        float pixelAspect;
    };
    // The first row has no hints and must stay first, as its pixels become defaultPixels.
    // anamorphFactor 2 doubles the width from 320 to 640 at an aspect of 1, and proxyFactor 2
    // halves both sides to 160 x 90.
    const Case cases[] = {
        {{}, 320, 180, OIIO::TypeUInt16, 1.0f},
        {{{"colorspace", std::string("ACES")}}, 320, 180, OIIO::TypeHalf, 1.0f},
        {{{"colorspace", std::string("Video_ITU709")}, {"debayer", std::string("ADA_1_HW")}}, 320, 180,
         OIIO::TypeUInt16, 1.0f},
        {{{"anamorphFactor", 2.0}}, 640, 180, OIIO::TypeUInt16, 1.0f},
        {{{"proxyFactor", 2}}, 160, 90, OIIO::TypeUInt16, 1.0f},
        {{{"iso", 3200}, {"enableColorimetricMode", 1}}, 320, 180, OIIO::TypeUInt16, 1.0f},
        // The fast path: the whole sensor area in 16-bit integers, whatever the colour space.
        {{{"debayer", std::string("fast")}, {"colorspace", std::string("ACES")}}, 320, 180, OIIO::TypeUInt16, 1.0f},
    };
    const std::string file = folder.writeAri("chart.ari", smallFields());
    std::vector<std::uint16_t> defaultPixels;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << c.settings.size() << " hints, " << c.width << "x" << c.height);
        const auto input = openAri(file, c.settings);
        ASSERT_TRUE(input);
        EXPECT_EQ(description(*input).width, c.width);
        EXPECT_EQ(description(*input).height, c.height);
        EXPECT_EQ(description(*input).format, c.format);
        EXPECT_FLOAT_EQ(description(*input).get_float_attribute("PixelAspectRatio"), c.pixelAspect);
        const auto pixels = readAll(*input);
        // The vectors are compared whole, so a wrong frame size fails as surely as a wrong sample.
        EXPECT_EQ(pixels, interleaved(*DirectReader::instance().decode(file, c.settings)));
        // The first case fills defaultPixels; each later one must differ from it, otherwise a hint
        // that is dropped by both paths would go unnoticed.
        if (defaultPixels.empty())
            defaultPixels = pixels;
        else
            EXPECT_NE(pixels, defaultPixels) << "the hints changed nothing";
    }
}

// A whole-image read decodes straight into the caller's buffer; scanline reads copy from a frame
// decoded once. Both must give the same samples, also into a buffer with padded pixels and rows,
// and with the scene-exposure scale applied in place.
TEST_F(ImageInputPlugin, AWholeImageReadEqualsScanlineReads)
{
    const Settings cases[] = {
        {},
        {{"colorspace", std::string("ACES")}},
        {{"colorspace", std::string("SceneLinear_WideGamut")}},
        {{"debayer", std::string("fast")}},
    };
    const std::string file = folder.writeAri("chart.ari", smallFields(322, 182));
    for (const Settings& settings : cases) {
        SCOPED_TRACE(testing::Message() << "case with " << settings.size() << " hints");
        const auto byRows = openAri(file, settings);
        ASSERT_TRUE(byRows);
        const OIIO::ImageSpec& imageSpec = description(*byRows);
        // Counted in samples, not bytes: 322 pixels make a row of 966.
        const std::size_t width = std::size_t(imageSpec.width), rowSamples = width * 3;
        std::vector<std::uint16_t> rows(rowSamples * std::size_t(imageSpec.height));
        for (int y = 0; y < imageSpec.height; ++y)
            ASSERT_TRUE(byRows->read_scanline(y, 0, imageSpec.format, rows.data() + rowSamples * std::size_t(y)));

        // A second input is needed because byRows already holds its decoded frame. The readAll
        // below is the first read of this one, so it takes the whole-image path.
        const auto whole = openAri(file, settings);
        ASSERT_TRUE(whole);
        EXPECT_EQ(readAll(*whole), rows);
        std::vector<std::uint16_t> native(rows.size());
        ASSERT_TRUE(whole->read_native_scanlines(0, 0, 0, imageSpec.height, 0, native.data()));
        EXPECT_EQ(native, rows);

        // Four samples a pixel and two spare ones a row: the read skips them.
        const std::size_t paddedRow = width * 4 + 2;
        // Filled with 0x7777 so that a write into a spare sample shows up. At a width of 322 a
        // padded row has 322 * 4 + 2 = 1290 samples.
        std::vector<std::uint16_t> padded(paddedRow * std::size_t(imageSpec.height), 0x7777);
        // Strides are in bytes: 8 for four 16-bit samples a pixel, and twice paddedRow for a row,
        // 2580 at this width.
        ASSERT_TRUE(whole->read_image(0, 0, 0, 3, imageSpec.format, padded.data(), 8, OIIO::stride_t(paddedRow * 2)));
        for (int y = 0; y < imageSpec.height; ++y)
            for (std::size_t x = 0; x < width; ++x) {
                const std::uint16_t* pixel = padded.data() + paddedRow * std::size_t(y) + x * 4;
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(pixel[c], rows[rowSamples * std::size_t(y) + x * 3 + std::size_t(c)]) << x << "," << y;
                // The fourth sample of the pixel must still hold the fill value after the read.
                ASSERT_EQ(pixel[3], 0x7777);
            }

        // Buffers planes cannot describe go through OpenImageIO's copy and still get every
        // sample: one at an odd address, and rows bottom-up (a negative row stride).
        const std::size_t rowBytes = rowSamples * 2;
        // One byte more than the frame needs, so that the image can start at the odd address
        // data() + 1. The result is compared with memcmp because 16-bit samples must not be read
        // through a misaligned pointer.
        std::vector<unsigned char> unaligned(rows.size() * 2 + 1);
        ASSERT_TRUE(whole->read_image(0, 0, 0, 3, imageSpec.format, unaligned.data() + 1)) << whole->geterror();
        EXPECT_EQ(std::memcmp(unaligned.data() + 1, rows.data(), rows.size() * 2), 0);
        std::vector<std::uint16_t> flipped(rows.size());
        // The pointer starts at the buffer's last row and the negative stride steps back one row
        // at a time, so image row 0 ends up last. AutoStride keeps the pixels within a row packed.
        ASSERT_TRUE(whole->read_image(0, 0, 0, 3, imageSpec.format,
                                      flipped.data() + rowSamples * std::size_t(imageSpec.height - 1), OIIO::AutoStride,
                                      -OIIO::stride_t(rowBytes)))
            << whole->geterror();
        // Image row y is found in buffer row height - 1 - y: with 182 rows, row 0 is in row 181.
        for (int y = 0; y < imageSpec.height; ++y)
            ASSERT_EQ(std::memcmp(flipped.data() + rowSamples * std::size_t(imageSpec.height - 1 - y),
                                  rows.data() + rowSamples * std::size_t(y), rowBytes),
                      0)
                << "row " << y;
    }
}

TEST_F(ImageInputPlugin, DownScaleModeAndSharpnessShowInTheDecoderAttributes)
{
    // The mode needs a frame 2880 pixels wide, hence the large file. It scales both sides by two
    // thirds: 2880 to 1920 and 1620 to 1080.
    const std::string file = folder.writeAri("alexa.ari", smallFields(2880, 1620));
    const auto input = openAri(file, {{"downScaleMode", std::string("HD_FROM_2880PX")}, {"sharpness", 30}});
    ASSERT_TRUE(input);
    EXPECT_EQ(description(*input).width, 1920);
    EXPECT_EQ(description(*input).height, 1080);
    EXPECT_EQ(description(*input).get_string_attribute("ARRI:Decoder/DownscaleMode"), "HD_FROM_2880PX");
    EXPECT_EQ(description(*input).get_int_attribute("ARRI:Decoder/Sharpness"), 30);
}

// The decoder runs on OpenImageIO's thread budget (every hardware thread unless the application
// sets another), not on the reader's default share of the machine; the hint ari:threads wins.
TEST_F(ImageInputPlugin, TheDecoderRunsOnOpenImageIOsThreadsUnlessAHintSaysOtherwise)
{
    const std::string file = folder.writeAri("small.ari", smallFields(64, 36));
    // Remembers the process-wide budget, which the loop changes for each case, so that it can be
    // restored for the tests that follow.
    int before = 0;
    ASSERT_TRUE(OIIO::getattribute("threads", before));
    const int everyThread = static_cast<int>(std::thread::hardware_concurrency());
    struct Case {
        int openImageIOThreads;
        Settings hints;
        int decoderThreads;
    };
    // The two zeros differ. OpenImageIO's 0 has to arrive at the decoder as the real number of
    // hardware threads, while a hint of 0 is handed on as 0. The hint may also be a number given
    // as text.
    const Case cases[] = {
        {before, {}, before},
        {3, {}, 3},
        {1, {}, 1},
        {0, {}, everyThread},  // OpenImageIO's 0: every hardware thread
        {3, {{"threads", 2}}, 2},
        {3, {{"threads", std::string("5")}}, 5},
        {1, {{"threads", 0}}, 0},  // the decoder's 0: every hardware thread
    };
    for (const Case& c : cases) {
        // Has to be set before openAri, because the decoder attribute checked below is read from
        // the ImageSpec that open fills.
        OIIO::attribute("threads", c.openImageIOThreads);
        const auto input = openAri(file, c.hints);
        ASSERT_TRUE(input);
        // The fallback of -1 is no case's expected count, so a missing attribute fails.
        EXPECT_EQ(description(*input).get_int_attribute("ARRI:Decoder/NumCPUs", -1), c.decoderThreads)
            << "OpenImageIO threads " << c.openImageIOThreads << ", " << c.hints.size() << " hints";
        // The thread count may change the speed but not the pixels: each case is compared with a
        // direct decode that is given no thread setting.
        EXPECT_EQ(readAll(*input), interleaved(*DirectReader::instance().decode(file)));
    }
    OIIO::attribute("threads", before);
    // This is the value read at the start of the test, so the check needs a process in which
    // nothing has changed the budget before.
    EXPECT_EQ(before, everyThread) << "OpenImageIO's own default";
    // The reader itself takes a negative count as its automatic share; the plug-in refuses it
    // instead, with the allowed range.
    EXPECT_NE(refusal(file, {{"threads", -1}}).find("ari:threads is -1, it must be from 0 to 1024"), std::string::npos);
}

// Other spellings the reader takes, one of them for the value already in force, and numbers
// given as text the way oiiotool passes them.
TEST_F(ImageInputPlugin, AliasesAndNumbersAsTextAreTaken)
{
    const std::string file = folder.writeAri("aliases.ari", smallFields(64, 36));
    const Settings accepted[] = {
        {{"colorspace", std::string("WideGamut")}},
        {{"debayer", std::string("CAMERA")}},
        {{"debayer", std::string("fast")}},
        {{"iso", std::string("1600")}},
        {{"anamorphFactor", std::string("1.5")}},
    };
    for (const Settings& settings : accepted) {
        std::string error;
        // Uses the overload that returns the message, so a failure can name the setting that was
        // refused.
        EXPECT_TRUE(openAri(file, hintsFor(settings), error)) << settings.begin()->first << ": " << error;
    }
}

// The names the plug-in lists in its messages are names the reader takes: opening with any of
// them may fail only because the mode does not fit the file, never because the name is unknown.
TEST_F(ImageInputPlugin, EveryListedNameIsTakenByTheReader)
{
    const std::string file = folder.writeAri("names.ari", smallFields(64, 36));
    std::string error;
    ASSERT_FALSE(openAri(file, hintsFor({{"debayer", std::string("?")}}), error));
    // A question mark is no valid name, so open fails with a message that lists the names. Taking
    // them from there means a name added to the list is tested without a change here. ASSERT_FALSE
    // returns from the lambda only, so the other settings are still tried.
    const auto listed = [&](const std::string& setting) {
        ASSERT_FALSE(openAri(file, hintsFor({{setting, std::string("?")}}), error));
        std::vector<std::string> names;
        // The search phrase is 15 characters long with its closing blank, so the list starts right
        // after it.
        std::istringstream list(error.substr(error.find("the names are: ") + 15));
        // Splits at commas, and std::ws drops the blank after each one. The names are copied out
        // before the loop below, whose failing opens overwrite error.
        for (std::string name; std::getline(list >> std::ws, name, ',');) names.push_back(name);
        EXPECT_GT(names.size(), 10u) << error;
        for (const std::string& name : names) {
            if (openAri(file, hintsFor({{setting, name}}), error)) continue;
            // A mode that does not fit the small file is refused in other words; the phrase
            // searched for here is that of an unknown name, as in "is not a colour space".
            EXPECT_EQ(error.find("is not a"), std::string::npos) << setting << " " << name << ": " << error;
        }
    };
    listed("debayer");
    listed("colorspace");
    listed("downScaleMode");
}

TEST_F(ImageInputPlugin, BadHintsFailOpenSayingWhatIsAllowed)
{
    const std::string small = folder.writeAri("small.ari", smallFields(64, 36));
    const std::string alexa = folder.writeAri("alexa.ari", smallFields(2880, 1620));
    struct Case {
        std::string file;
        Settings settings;
        std::vector<std::string> messageParts;
    };
    // Names are matched exactly, so lower case or a leading blank is refused. NATIVE_3414PX is a
    // known mode that does not fit 2880 pixels, and its message offers one that does. The reader
    // alone would clamp a proxyFactor of 4 to 3 and store an enableColorimetricMode of 2 as 1; the
    // plug-in refuses both.
    const Case cases[] = {
        {small, {{"debayer", std::string("ada_5_sw")}}, {"ari:debayer", "\"ada_5_sw\"", "ADA_5_SW", "fast"}},
        {small, {{"debayer", std::string(" ADA_5_SW")}}, {"ari:debayer", "ADA_1_HW"}},
        {small, {{"colorspace", std::string("Rec709")}}, {"ari:colorspace", "Video_ITU709", "SceneLinear_Aces"}},
        {small, {{"downScaleMode", std::string("HD")}}, {"ari:downScaleMode", "HD_FROM_2880PX", "NATIVE_3414PX"}},
        {alexa, {{"downScaleMode", std::string("NATIVE_3414PX")}}, {"NATIVE_3414PX", "does not fit", "NATIVE_2880PX"}},
        {small, {{"iso", 20}}, {"ari:iso", "50 to 12800"}},
        {small, {{"sharpness", std::string("soft")}}, {"ari:sharpness", "whole number", "soft"}},
        {small, {{"anamorphFactor", 9.0}}, {"ari:anamorphFactor", "0.5 to 4"}},
        {small, {{"proxyFactor", 4}}, {"ari:proxyFactor", "0 to 3"}},
        {small, {{"enableColorimetricMode", 2}}, {"ari:enableColorimetricMode", "0 to 1"}},
        {small, {{"colourspace", std::string("ACES")}}, {"ari:colourspace", "ari:colorspace", "ari:debayer"}},
    };
    for (const Case& c : cases) {
        const std::string error = refusal(c.file, c.settings);
        // All parts must appear in the one message: the hint under its ari: name, and the
        // offending value, the allowed range or names to choose from.
        for (const std::string& part : c.messageParts) EXPECT_NE(error.find(part), std::string::npos) << error;
    }
}

TEST_F(ImageInputPlugin, FramesBeyondOpenImageIOsSizeLimitAreRefused)
{
    // 1024 * 576 pixels of three 16-bit samples are 3538944 bytes, about 3.4 MB and so just above
    // the limit of 3 set below.
    const std::string file = folder.writeAri("large.ari", smallFields(1024, 576));
    int before = 0;
    OIIO::getattribute("limits:imagesize_MB", before);
    OIIO::attribute("limits:imagesize_MB", 3);  // the frame needs 3.4 MB
    const std::string error = refusal(file, {});
    // Restored before the last check, which opens the same file again and so shows that only the
    // limit was in the way.
    OIIO::attribute("limits:imagesize_MB", before);
    EXPECT_NE(error.find("limits:imagesize_MB"), std::string::npos) << error;
    EXPECT_TRUE(openAri(file));
}

TEST_F(ImageInputPlugin, ValidFileLooksAtTheMagicOnly)
{
    auto input = OIIO::ImageInput::create("ari");
    ASSERT_TRUE(input);
    // Six bytes hold the magic but no usable header, and that is enough here. One wrong letter, a
    // file shorter than the four letters and a missing file must each give false.
    EXPECT_TRUE(input->valid_file(folder.write("magic.ari", {'A', 'R', 'R', 'I', 0, 0})));
    EXPECT_FALSE(input->valid_file(folder.write("other.ari", {'A', 'R', 'R', 'X', 0, 0})));
    EXPECT_FALSE(input->valid_file(folder.write("short.ari", {'A', 'R', 'R'})));
    EXPECT_FALSE(input->valid_file(folder.file("missing.ari")));
}

// Damaged files fail open with the reader's own message, in this process, without a crash.
TEST_F(ImageInputPlugin, HostileFilesFailOpenWithTheReadersMessage)
{
    const auto good = ArriRaw::makeArriFile(smallFields(64, 36), ArriRaw::Scene::Flat);
    // Copies the good file and overwrites one 32-bit word at a byte offset, so each case damages a
    // single header field and leaves the original intact for the next.
    auto patched = [&](std::size_t offset, std::uint32_t value) {
        auto bytes = good;
        std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    };
    // The first row keeps 5000 bytes, so the header is there but the image is cut short, and the
    // message has to say so. The image offset 0xFFFFFFF0 lies so close to the top of 32 bits that
    // adding just 16 would wrap it to 0, which a bounds check must not fall for.
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {std::vector<std::uint8_t>(good.begin(), good.begin() + 5000), "image data needs"},
        {std::vector<std::uint8_t>(good.begin(), good.begin() + 100), ""},
        {patched(4, 0x01020304), ""},   // byte-order marker
        {patched(20, 65), ""},          // odd width
        {patched(24, 1u << 30), ""},    // height beyond any sensor
        {patched(8, 0xFFFFFFF0u), ""},  // image data offset past the end
        {patched(28, 3), ""},           // no such data type
    };
    int index = 0;
    for (const auto& [bytes, part] : cases) {
        const std::string error = refusal(folder.write("hostile" + std::to_string(index++) + ".ari", bytes), {});
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    EXPECT_FALSE(refusal(folder.file("missing.ari"), {}).empty());
}

// Header words overwritten at random: open and read either work or fail with a message; the
// host process survives every one (the sanitizer build checks the memory on the way).
TEST_F(ImageInputPlugin, RandomlyDamagedHeadersNeverHurtTheHost)
{
    const auto good = ArriRaw::makeArriFile(smallFields(64, 36), ArriRaw::Scene::Gradient);
    // A fixed seed makes the engine give the same numbers on each run, so a failing round can be
    // repeated with the same library.
    std::mt19937 random(20261222);
    // Mostly the fields the reader validates and uses (the first 256 bytes), sometimes anywhere.
    std::uniform_int_distribution<std::size_t> validated(0, 255), anywhere(0, 1023);
    // Zero, small counts, round sizes and the edges of signed and unsigned 32-bit numbers, where
    // checks and sums tend to go wrong.
    const std::uint32_t nasty[] = {0, 1, 2, 3, 0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 4096, 65536};
    std::vector<std::uint16_t> pixels;
    int opened = 0;
    for (int round = 0; round < 60; ++round) {
        auto bytes = good;
        // One to three words a round. The third exists only when round % 3 is 2, and it alone may
        // fall anywhere in the first 1024 bytes.
        for (int word = 0; word < 1 + round % 3; ++word) {
            // In every fifth round the value is mixed with a random number, so words outside the
            // list are tried as well.
            const std::uint32_t value = nasty[random() % std::size(nasty)] ^ (round % 5 == 0 ? random() : 0u);
            const std::size_t at = word == 2 ? anywhere(random) : validated(random);
            // Rounded down to a multiple of 4 so that one whole field word is replaced: 255
            // becomes 252, and the largest offset, 1023, becomes 1020.
            std::memcpy(bytes.data() + (at & ~std::size_t(3)), &value, sizeof value);
        }
        std::string error;
        auto input = openAri(folder.write("damaged.ari", bytes), OIIO::ImageSpec(), error);
        if (!input) {
            EXPECT_FALSE(error.empty()) << "round " << round;
            continue;
        }
        ++opened;
        const OIIO::ImageSpec& imageSpec = description(*input);
        // Sized from the ImageSpec of the damaged file: the read must not write more than the size
        // that open reported.
        pixels.assign(std::size_t(imageSpec.width) * imageSpec.height * 3, 0);
        // A failed read is accepted as long as it leaves a message.
        if (!input->read_image(0, 0, 0, 3, imageSpec.format, pixels.data())) {
            EXPECT_FALSE(input->geterror().empty()) << "round " << round;
        }
    }
    EXPECT_GT(opened, 0);  // some damage is harmless, so reads were tried too
}

// A file that goes away between open and the first read: the read fails with a message, and
// so does every read after it, without a second decode.
TEST_F(ImageInputPlugin, AFailedDecodeFailsEveryRead)
{
    const std::string file = folder.writeAri("vanishing.ari", smallFields(64, 36));
    const auto input = openAri(file);
    ASSERT_TRUE(input);
    // open has read only what it needs to describe the frame; the pixels are decoded at the first
    // read, which no longer finds the file.
    std::filesystem::remove(file);
    std::vector<std::uint16_t> row(64 * 3);
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_FALSE(input->read_native_scanlines(0, 0, 0, 1, 0, row.data()));
        // geterror clears the message it returns, so the second attempt passes only if the
        // repeated read sets the message again.
        EXPECT_NE(input->geterror().find("vanishing.ari"), std::string::npos);
    }
}

TEST_F(ImageInputPlugin, ScanlinesOutsideTheFrameAreRefused)
{
    const auto input = openAri(folder.writeAri("rows.ari", smallFields(64, 36)));
    ASSERT_TRUE(input);
    std::vector<std::uint16_t> rows(64 * 3 * 2);
    // The frame has rows 0 to 35 and end rows are exclusive, so 35 to 37 is one row too many. The
    // next calls try a negative row, a second subimage, and channels 2 to 4 of a three-channel
    // image.
    EXPECT_FALSE(input->read_native_scanlines(0, 0, 35, 37, 0, rows.data()));
    EXPECT_FALSE(input->read_native_scanlines(0, 0, -1, 0, 0, rows.data()));
    EXPECT_FALSE(input->read_native_scanlines(1, 0, 0, 1, 0, rows.data()));
    EXPECT_FALSE(input->read_native_scanlines(0, 0, 0, 1, 0, 2, 4, rows.data()));
    (void)input->geterror();
    // One channel of two rows: the G plane only.
    ASSERT_TRUE(input->read_native_scanlines(0, 0, 10, 12, 0, 1, 2, rows.data())) << input->geterror();
    const auto all = interleaved(*DirectReader::instance().decode(folder.file("rows.ari")));
    // The single channel is packed without gaps. Sample i is compared with G of the pixel i places
    // after the start of row 10, so i = 0 is sample 640 * 3 + 1 = 1921 of the interleaved frame.
    for (int i = 0; i < 2 * 64; ++i) EXPECT_EQ(rows[i], all[(10 * 64 + i) * 3 + 1]) << i;
}

} // namespace
} // namespace arioiio::test
