// The plug-in's colour tags through OpenImageIO: the name (oiio:ColorSpace) and chromaticities
// for every colour space, each tagged name taken back as a hint, and the pixels of the
// scene-linear spaces at scene exposure (mid grey 0.18).
#include <array>
#include <optional>

#include <gtest/gtest.h>

#include "OiioTestSupport.h"

namespace arioiio::test {
namespace {

// Each test writes a flat grey file, opens it through the plug-in with a colour space hint, and
// checks the tags, the refusal message or the centre pixel. The plug-in is set up once for the
// suite, before the first ImageInput is created; gtest builds a new fixture object, and with it a
// new folder member, for each test.
class ColorTags : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBuiltPlugin(); }

    // Gives null and fills error when open refuses the file or a hint, so that a test can check
    // the message. The text is taken from the input itself because the input is destroyed on
    // return.
    static std::unique_ptr<OIIO::ImageInput> openAri(const std::string& file, const Settings& settings, std::string& error)
    {
        auto input = OIIO::ImageInput::create("ari");
        if (!input) throw std::runtime_error("no ari input: " + OIIO::geterror());
        OIIO::ImageSpec imageSpec;
        if (input->open(file, imageSpec, hintsFor(settings))) return input;
        error = input->geterror();
        return nullptr;
    }
    // For files that must open: a refusal is recorded as a failure that does not stop the test, so
    // callers still check for null before they use the result.
    static std::unique_ptr<OIIO::ImageInput> openAri(const std::string& file, const Settings& settings)
    {
        std::string error;
        auto input = openAri(file, settings, error);
        if (!input) ADD_FAILURE() << file << ": " << error;
        return input;
    }

    // Mid grey everywhere.
    std::string flatFile(const std::string& name, int exposureIndex = 800, int dataType = 1)
    {
        ArriRaw::ArriFileFields fileFields = smallFields(64, 36);
        fileFields.exposureIndex = exposureIndex;
        fileFields.dataType = dataType;
        return folder.write(name, ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat));
    }

    static std::array<float, 3> centre(OIIO::ImageInput& input)
    {
        const OIIO::ImageSpec& s = description(input);
        std::vector<float> rgb(std::size_t(s.width) * s.height * 3);
        // Asking for float makes OpenImageIO convert from the native format, so 16-bit integer and
        // half frames can be compared in the same way.
        EXPECT_TRUE(input.read_image(0, 0, 0, 3, OIIO::TypeFloat, rgb.data())) << input.geterror();
        // Index of the middle pixel's first sample: in a 64 x 36 frame (18 * 64 + 32) * 3 = 3552.
        const std::size_t at = (std::size_t(s.height / 2) * s.width + s.width / 2) * 3;
        return {rgb[at], rgb[at + 1], rgb[at + 2]};
    }

    AriFolder folder;
};

TEST_F(ColorTags, EveryColorSpaceIsTaggedAndItsTagIsAHint)
{
    struct Case {
        std::string hint;
        std::string name;
        OIIO::TypeDesc format;
        float whiteX;  // 0: no chromaticities
    };
    const Case cases[] = {
        {"Video_ITU709", "ARRI Video Rec.709", OIIO::TypeUInt16, 0.3127f},
        {"LogC_CameraNative", "ARRI LogC3 Camera Native (EI800)", OIIO::TypeUInt16, 0},
        {"Video_P3", "ARRI Video P3-DCI", OIIO::TypeUInt16, 0.314f},
        {"SceneLinear_Aces", "ACES2065-1", OIIO::TypeHalf, 0.32168f},
        {"LogC_Film", "ARRI LogC3 Film (EI800)", OIIO::TypeUInt16, 0},
        // ALEXA Wide Gamut without colorimetric mode: the reader gives a matrix, the tag the primaries.
        {"LogC_WideGamut", "ARRI LogC3 (EI800)", OIIO::TypeUInt16, 0.3127f},
        {"LogC_Monochrome", "ARRI LogC3 Monochrome (EI800)", OIIO::TypeUInt16, 0},
        {"Video_Monochrome", "ARRI Video Monochrome", OIIO::TypeUInt16, 0},
        {"SceneLinear_WideGamut", "Linear ARRI Wide Gamut 3", OIIO::TypeHalf, 0.3127f},
        {"SceneLinear_CameraNative", "Linear ARRI Camera Native", OIIO::TypeHalf, 0},
        {"Video_ITU2020", "ARRI Video Rec.2020", OIIO::TypeUInt16, 0.3127f},
        {"Video_DCI_D60", "P3-D60 - Display", OIIO::TypeUInt16, 0.32168f},
        {"Video_DCI_D65", "P3-D65 - Display", OIIO::TypeUInt16, 0.3127f},
    };
    const std::string file = flatFile("spaces.ari");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint);
        const auto input = openAri(file, {{"colorspace", c.hint}});
        ASSERT_TRUE(input);
        const OIIO::ImageSpec& s = description(*input);
        EXPECT_EQ(s.get_string_attribute("oiio:ColorSpace"), c.name);
        EXPECT_EQ(s.format, c.format);
        const OIIO::ParamValue* xy = s.find_attribute("chromaticities");
        // Presence must match the table both ways: a space marked 0 must have no chromaticities at
        // all.
        ASSERT_EQ(xy != nullptr, c.whiteX != 0);
        if (xy) {
            // The eight floats are x,y pairs for red, green, blue and white, so index 6 is the
            // white point's x.
            EXPECT_FLOAT_EQ(static_cast<const float*>(xy->data())[6], c.whiteX);
        }
        const std::array<float, 3> pixel = centre(*input);

        // The tag as a hint: the same decoder space, the same tags and pixels.
        const auto again = openAri(file, {{"colorspace", c.name}});
        ASSERT_TRUE(again);
        // The tag must lead back to the decoder's own name, for example ACES2065-1 to
        // SceneLinear_Aces.
        EXPECT_EQ(description(*again).get_string_attribute("ARRI:Decoder/ColorSpace"), c.hint);
        EXPECT_EQ(description(*again).get_string_attribute("oiio:ColorSpace"), c.name);
        // Compared exactly: both inputs decode one file in one space, so not even rounding may
        // differ.
        EXPECT_EQ(centre(*again), pixel);
    }
    // The table checks only the white x; here all eight values are compared. Blue has a negative
    // y, so signs have to survive too.
    const auto awg = openAri(file, {{"colorspace", std::string("LogC_WideGamut")}});
    ASSERT_TRUE(awg);
    const float* xy = static_cast<const float*>(description(*awg).find_attribute("chromaticities")->data());
    EXPECT_EQ(std::vector<float>(xy, xy + 8),
              (std::vector<float>{0.684f, 0.313f, 0.221f, 0.848f, 0.0861f, -0.102f, 0.3127f, 0.329f}));
}

TEST_F(ColorTags, ALogC3NameCarriesItsExposureIndex)
{
    // The file is written with flatFile's default index of 800, so the 1600 below can come only
    // from the name.
    const std::string file = flatFile("ei.ari");
    const auto input = openAri(file, {{"colorspace", std::string("ARRI LogC3 (EI1600)")}});
    ASSERT_TRUE(input);
    EXPECT_EQ(description(*input).get_int_attribute("ARRI:Decoder/ISO"), 1600);
    EXPECT_EQ(description(*input).get_string_attribute("oiio:ColorSpace"), "ARRI LogC3 (EI1600)");
    // The same EI through ari:iso agrees; a different one is a contradiction.
    EXPECT_TRUE(openAri(file, {{"colorspace", std::string("ARRI LogC3 (EI1600)")}, {"iso", 1600}}));
    struct Refused {
        Settings settings;
        std::string part;
    };
    // In turn: a name and an iso that disagree, an index below 50, a blank inside the brackets
    // that makes the name unknown, and a short form whose message must offer the full name.
    const Refused refused[] = {
        {{{"colorspace", std::string("ARRI LogC3 (EI1600)")}, {"iso", 800}}, "ari:iso is 800"},
        {{{"colorspace", std::string("ARRI LogC3 (EI20)")}}, "from 50 to 12800"},
        {{{"colorspace", std::string("ARRI LogC3 (EI 800)")}}, "is not a colour space"},
        {{{"colorspace", std::string("Rec709")}}, "ARRI Video Rec.709"},
    };
    for (const Refused& r : refused) {
        std::string error;
        EXPECT_FALSE(openAri(file, r.settings, error));
        EXPECT_NE(error.find(r.part), std::string::npos) << error;
    }
}

// Scene-linear pixels at scene exposure: the clip-scaled spaces after their scale, at either bit
// depth and any EI, and ACES as the decoder gives it.
TEST_F(ColorTags, MidGreyOfTheSceneLinearSpacesIsPointEighteen)
{
    struct Case {
        std::string colorspace;
        // Both go into the file's header, not into the hints, so the decoder has to take them from
        // the file.
        int exposureIndex, dataType;
    };
    const Case cases[] = {
        {"SceneLinear_Aces", 800, 1},         {"SceneLinear_WideGamut", 800, 1},
        {"SceneLinear_CameraNative", 800, 1}, {"SceneLinear_WideGamut", 3200, 1},
        {"SceneLinear_WideGamut", 800, 4},    {"SceneLinear_CameraNative", 400, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorspace + " EI " + std::to_string(c.exposureIndex) + " data type " + std::to_string(c.dataType));
        // Cases with equal index and data type write the same name again with the same content;
        // the input of the case before is already destroyed by then.
        const std::string file = flatFile("grey" + std::to_string(c.exposureIndex) + "_" + std::to_string(c.dataType) + ".ari",
                                          c.exposureIndex, c.dataType);
        const auto input = openAri(file, {{"colorspace", c.colorspace}});
        ASSERT_TRUE(input);
        // Each channel may be off by 3 percent, 0.0054, so 0.1746 to 0.1854 passes.
        for (const float value : centre(*input)) EXPECT_NEAR(value, 0.18f, 0.18f * 0.03f);
    }
}

} // namespace
} // namespace arioiio::test
