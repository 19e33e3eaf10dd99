// What TIFF, DPX, PNG and JPEG written by `ari convert` tell OpenImageIO 2.4 when read back: every
// attribute tools/ari/README.md lists for the format, the colour space (never the sRGB that
// OpenImageIO assumes of an untagged file) with a grey patch's value against the decoded frame,
// and what --quality and --resize make of a review output. The tables here are the README's.
#include <Imath/half.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

using OIIO::TypeDesc;

class OutputMetadata : public ConvertFixture {
protected:
    // The centre pixel of a flat 18% grey as a float, from a file read as half and from the
    // decoded frame.
    static float fileCentre(const ImageRead& image, int c)
    {
        half h;
        h.setBits(image.samples[(18 * 64 + 32) * 3 + c]);
        return h;
    }
    static float frameCentre(const KelFB::FrameBuffer& frame, int c)
    {
        const std::uint16_t code = stored(frame, c, 32, 18);
        if (frame.dataType() != KelFB::FrameBuffer::HALF) return code / 65535.0f;
        half h;
        h.setBits(code);
        return h;
    }
};

// An attribute as text: strings as they are, the rest as OpenImageIO prints them (time codes as
// hh:mm:ss:ff).
std::string attributeText(const OIIO::ImageSpec& imageSpec, const std::string& name)
{
    const OIIO::ParamValue* value = imageSpec.find_attribute(name);
    if (!value) return "(absent)";
    if (value->type() == TypeDesc::STRING) return value->get_string();
    return imageSpec.metadata_val(*value);
}

std::optional<double> number(const std::string& text)
{
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

bool sameValue(const std::string& want, const std::string& got)
{
    const auto wantNumber = number(want), gotNumber = number(got);
    if (wantNumber && gotNumber) return std::abs(*wantNumber - *gotNumber) <= 1e-3 * std::max(1.0, std::abs(*wantNumber));
    return want == got;
}

TEST_F(OutputMetadata, EveryListedAttributeIsReadBack)
{
    // The sample's take metadata, squeezed 2x so that the pixel aspect ratio is written.
    const std::string camera = "ALEXA Mini", date = "2026:12:22 14:30:15", comments = "io_ari sample, scene 12, take 3";
    const std::string logC = "ARRI LogC3 (EI800)";
    using Attributes = std::map<std::string, std::string>;
    const Attributes common = {{"DateTime", date}, {"Copyright", "Kelmar"}, {"PixelAspectRatio", "2"}};
    const Attributes exif = {{"Make", "ARRI"},        {"Model", camera},
                             {"ImageDescription", comments},
                             {"Exif:LensModel", "Sample Prime 35"},
                             {"Exif:BodySerialNumber", "4711"}};
    const Attributes exposure = {{"ExposureTime", "0.02"},        {"FNumber", "2.8"},
                                 {"Exif:FocalLength", "35"},      {"smpte:TimeCode", "01:00:00:00"},
                                 {"xmpDM:videoFrameRate", "24"}, {"Orientation", "1"}};
    struct Format {
        std::string out;
        std::vector<Attributes> attributes;
    };
    const std::vector<Format> formats = {
        {"m.tif", {common, exif, exposure, {{"Exif:ISOSpeedRatings", "800"}, {"Exif:ColorSpace", "65535"}, {"oiio:ColorSpace", logC}}}},
        {"m.jpg", {common, exif, exposure, {{"Exif:PhotographicSensitivity", "800"}, {"Exif:ColorSpace", "65535"}, {"oiio:ColorSpace", logC}}}},
        {"m.png", {common, exif, {{"oiio:ColorSpace", logC}}}},
        {"m.dpx",
         {common,
          {{"DocumentName", comments},
           {"ImageDescription", logC},
           {"dpx:Transfer", "User defined"},
           {"dpx:Colorimetric", "User defined"},
           {"smpte:TimeCode", "01:00:00:00"},
           {"dpx:FrameRate", "24"},
           {"dpx:ShutterAngle", "172.8"},
           {"dpx:InputDevice", camera},
           {"dpx:InputDeviceSerialNumber", "4711"},
           {"dpx:SourceDateTime", date},
           {"dpx:SourceImageFileName", "A001C003_261222_R1AB"},
           {"Orientation", "1"}}}},
    };
    const std::string file = make("sample.ari", {"--squeeze", "2"});
    for (const auto& format : formats) {
        const auto result = convert({file, path(format.out)});
        ASSERT_EQ(result.exitCode, 0) << format.out << "\n" << result.err;
        const OIIO::ImageSpec header = readHeader(path(format.out)).imageSpec;
        ASSERT_GT(header.width, 0) << format.out;
        for (const auto& attributes : format.attributes)
            for (const auto& [name, want] : attributes) {
                const std::string got = attributeText(header, name);
                EXPECT_TRUE(sameValue(want, got)) << format.out << " " << name << ": want '" << want << "', got '" << got << "'";
            }
    }
}

TEST_F(OutputMetadata, ColourSpaceIsTheFramesNeverAnAssumedSRGB)
{
    // "" where OpenImageIO reports no oiio:ColorSpace. DPX names the space in its element
    // description and reads back by its transfer code: LogC3 is user-defined (OpenImageIO calls
    // "Logarithmic" KodakLog), the DCI spaces carry their gamma.
    struct Case {
        std::vector<std::string> options;
        std::string tif, png, jpg, dpx;  // oiio:ColorSpace as read back
        std::string dpxTransfer, dpxColorimetric, dpxDescription;
        float pngGamma, dpxGamma;  // oiio:Gamma as read back; 0 for none
    };
    const std::string logC = "ARRI LogC3 (EI800)";
    const std::vector<Case> cases = {
        {{}, logC, logC, logC, "", "User defined", "User defined", logC, 0, 0},
        {{"--set", "iso=1600"}, "ARRI LogC3 (EI1600)", "ARRI LogC3 (EI1600)", "ARRI LogC3 (EI1600)", "", "User defined",
         "User defined", "ARRI LogC3 (EI1600)", 0, 0},
        // 33 characters: too long for DPX's element description, so left out rather than cut.
        {{"--set", "colorspace=LogC_CameraNative", "--set", "iso=1600"}, "ARRI LogC3 Camera Native (EI1600)",
         "ARRI LogC3 Camera Native (EI1600)", "ARRI LogC3 Camera Native (EI1600)", "", "User defined", "User defined", "", 0, 0},
        {{"--set", "colorspace=SceneLinear_Aces"}, "ACES2065-1", "ACES2065-1", "ACES2065-1", "Linear", "Linear", "User defined", "ACES2065-1", 0, 0},
        // Clip-scaled: linear, but not at the exposure the table's name stands for. PNG adds gAMA 1.
        {{"--set", "colorspace=SceneLinear_WideGamut"}, "Linear", "Linear", "Linear", "Linear", "Linear", "User defined", "Linear", 1, 0},
        {{"--set", "colorspace=Video_ITU709"}, "ARRI Video Rec.709", "ARRI Video Rec.709", "ARRI Video Rec.709", "Rec709",
         "ITU-R 709-4", "ITU-R 709-4", "ARRI Video Rec.709", 0, 0},
        // BT.2020 shares BT.709's curve; its primaries have no code OpenImageIO 2.4 names.
        {{"--set", "colorspace=Video_ITU2020"}, "ARRI Video Rec.2020", "ARRI Video Rec.2020", "ARRI Video Rec.2020", "Rec709",
         "ITU-R 709-4", "User defined", "ARRI Video Rec.2020", 0, 0},
        {{"--set", "colorspace=Video_DCI_D65"}, "P3-D65 - Display", "P3-D65 - Display", "P3-D65 - Display", "Gamma2.6",
         "User defined", "User defined", "P3-D65 - Display", 0, 2.6f},
        // The review: the ACES look ends on the shipped config's Rec.709 display; the technical look
        // is BT.709's camera code, OpenImageIO's "Rec709". DPX reads back by its codes either way.
        {{"--review"}, "Rec.1886 Rec.709 - Display", "Rec.1886 Rec.709 - Display", "Rec.1886 Rec.709 - Display", "Rec709",
         "ITU-R 709-4", "ITU-R 709-4", "Rec.1886 Rec.709 - Display", 0, 0},
        {{"--review", "--look", "technical"}, "Rec709", "Rec709", "Rec709", "Rec709", "ITU-R 709-4", "ITU-R 709-4", "Rec709", 0, 0},
    };
    const std::string file = make("grey.ari", {"--scene", "flat"});
    for (const auto& c : cases) {
        std::vector<std::string> settings;
        for (std::size_t i = 0; i + 1 < c.options.size(); ++i)
            if (c.options[i] == "--set") settings.push_back(c.options[i + 1]);
        KelFB::FrameBuffer frame;
        decode(frame, file, settings);
        const bool review = !c.options.empty() && c.options[0] == "--review";
        const std::map<std::string, std::string> expected = {{"c.tif", c.tif}, {"c.png", c.png}, {"c.jpg", c.jpg}, {"c.dpx", c.dpx}};
        for (const auto& [out, colorSpace] : expected) {
            std::vector<std::string> arguments = c.options;
            arguments.insert(arguments.end(), {file, path(out)});
            const auto result = convert(arguments);
            ASSERT_EQ(result.exitCode, 0) << out << "\n" << result.err;
            const ImageRead image = readImage(path(out), TypeDesc::HALF);
            const std::string shown = c.options.empty() ? out : c.options.back() + " " + out;
            EXPECT_EQ(image.imageSpec.get_string_attribute("oiio:ColorSpace"), colorSpace) << shown;
            const float gamma = out == "c.png" ? c.pngGamma : out == "c.dpx" ? c.dpxGamma : 0.0f;
            EXPECT_FLOAT_EQ(image.imageSpec.get_float_attribute("oiio:Gamma", 0), gamma) << shown;
            if (out == "c.dpx") {
                EXPECT_EQ(image.imageSpec.get_string_attribute("dpx:Transfer"), c.dpxTransfer) << shown;
                EXPECT_EQ(image.imageSpec.get_string_attribute("dpx:Colorimetric"), c.dpxColorimetric) << shown;
                EXPECT_EQ(image.imageSpec.get_string_attribute("ImageDescription"), c.dpxDescription) << shown;
            }
            if (review) continue;  // the review's grey is ConvertFormats' ReviewShowsMidGreyAtRec709sCode
            const float tolerance = out == "c.jpg" ? 2.5f / 255 : out == "c.dpx" ? 1.5f / 1023 : 1e-3f;
            for (int ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(fileCentre(image, ch), frameCentre(frame, ch), tolerance) << shown << " channel " << ch;
        }
    }
}

TEST_F(OutputMetadata, QualityAndResizeShapeTheReview)
{
    const std::string file = make("grey.ari", {"--scene", "flat"});
    ASSERT_EQ(convert({file, path("default.jpg")}).exitCode, 0);
    ASSERT_EQ(convert({"--quality", "95", file, path("q95.jpg")}).exitCode, 0);
    ASSERT_EQ(convert({"--quality", "10", file, path("q10.jpg")}).exitCode, 0);
    EXPECT_EQ(readText(path("default.jpg")), readText(path("q95.jpg")));
    EXPECT_LT(std::filesystem::file_size(path("q10.jpg")), std::filesystem::file_size(path("q95.jpg")));

    // The review of 64x36 at other sizes: grey stays grey, and a change of shape shows in the
    // pixel aspect ratio, so that the picture keeps its proportions on screen.
    struct Case {
        std::string out, size;
        int width, height;
        float pixelAspect;
    };
    const std::vector<Case> cases = {
        {"half.png", "50%", 32, 18, 1.0f}, {"wide.jpg", "32x36", 32, 36, 2.0f}, {"big.tif", "128x72", 128, 72, 1.0f},
        {"quarter.dpx", "25%", 16, 9, 1.0f},    {"small.ppm", "16x9", 16, 9, 1.0f},
    };
    ASSERT_EQ(convert({"--review", file, path("full.png")}).exitCode, 0);
    const float grey = fileCentre(readImage(path("full.png"), TypeDesc::HALF), 1);
    for (const auto& c : cases) {
        const auto result = convert({"--review", "--resize", c.size, file, path(c.out)});
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        const ImageRead image = readImage(path(c.out), c.out.ends_with(".ppm") ? TypeDesc::UINT16 : TypeDesc::HALF);
        ASSERT_EQ(image.imageSpec.width, c.width) << c.out;
        ASSERT_EQ(image.imageSpec.height, c.height) << c.out;
        if (!c.out.ends_with(".ppm")) {
            EXPECT_NEAR(image.imageSpec.get_float_attribute("PixelAspectRatio", 1.0f), c.pixelAspect, 1e-3) << c.out;
            half h;
            h.setBits(image.samples[((c.height / 2) * c.width + c.width / 2) * 3 + 1]);
            EXPECT_NEAR(static_cast<float>(h), grey, 2.5f / 255) << c.out;
        } else {
            EXPECT_NEAR(image.samples[((c.height / 2) * c.width + c.width / 2) * 3 + 1] / 65535.0f, grey, 1e-3) << c.out;
        }
    }
}

} // namespace
} // namespace ari::test
