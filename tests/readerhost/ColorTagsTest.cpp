// The colour tags every host writes: each decoder space named and found again from its name, the
// published IDs only where the encoding is exactly theirs, primaries only where the image has
// them, and the factor that brings clip-scaled linear output to scene exposure.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "KelFB/FrameBuffer.h"
#include "readerhost/ColorTags.h"

namespace {

using readerhost::ColorEncoding;
using readerhost::colorTags;

TEST(ColorTags, EverySpaceHasItsOwnNameAndTheNameLeadsBackToIt)
{
    const auto& spaces = readerhost::decoderColorSpaceNames();
    ASSERT_EQ(spaces.size(), 13u);
    for (const int ei : {800, 1600}) {
        std::set<std::string> names;
        for (const auto& space : spaces) {
            SCOPED_TRACE(space + " at EI " + std::to_string(ei));
            const auto tags = colorTags(space, ei);
            ASSERT_TRUE(tags);
            EXPECT_TRUE(names.insert(tags->name).second) << tags->name << " names two spaces";
            const auto back = readerhost::colorSpaceTagged(tags->name);
            ASSERT_TRUE(back);
            EXPECT_EQ(back->decoderColorSpace, space);
            if (tags->encoding == ColorEncoding::Log) {
                EXPECT_EQ(back->exposureIndex, ei);
            } else {
                EXPECT_FALSE(back->exposureIndex);
            }
        }
    }
}

struct TagCase {
    const char* space;
    int ei;
    const char* name;
    const char* interopId;
    ColorEncoding encoding;
    float whiteX;  // 0: no chromaticities
    bool clipScaled;
};

TEST(ColorTags, NamesIdsAndPrimaries)
{
    const TagCase cases[] = {
        {"SceneLinear_Aces", 800, "ACES2065-1", "lin_ap0_scene", ColorEncoding::SceneLinear, 0.32168f, false},
        {"SceneLinear_Aces", 3200, "ACES2065-1", "lin_ap0_scene", ColorEncoding::SceneLinear, 0.32168f, false},
        {"LogC_WideGamut", 800, "ARRI LogC3 (EI800)", "ocio:arrilogc3_awg3_scene", ColorEncoding::Log, 0.3127f, false},
        // The ID names the EI 800 curve; another EI's curve is another encoding.
        {"LogC_WideGamut", 1600, "ARRI LogC3 (EI1600)", "", ColorEncoding::Log, 0.3127f, false},
        {"LogC_CameraNative", 800, "ARRI LogC3 Camera Native (EI800)", "", ColorEncoding::Log, 0, false},
        {"LogC_Film", 800, "ARRI LogC3 Film (EI800)", "", ColorEncoding::Log, 0, false},
        {"LogC_Monochrome", 400, "ARRI LogC3 Monochrome (EI400)", "", ColorEncoding::Log, 0, false},
        {"SceneLinear_WideGamut", 800, "Linear ARRI Wide Gamut 3", "ocio:lin_awg3_scene", ColorEncoding::SceneLinear,
         0.3127f, true},
        {"SceneLinear_CameraNative", 800, "Linear ARRI Camera Native", "", ColorEncoding::SceneLinear, 0, true},
        {"Video_ITU709", 800, "ARRI Video Rec.709", "", ColorEncoding::Video, 0.3127f, false},
        {"Video_P3", 800, "ARRI Video P3-DCI", "", ColorEncoding::Video, 0.314f, false},
        {"Video_Monochrome", 800, "ARRI Video Monochrome", "", ColorEncoding::Video, 0, false},
        {"Video_ITU2020", 800, "ARRI Video Rec.2020", "", ColorEncoding::Video, 0.3127f, false},
        {"Video_DCI_D60", 800, "P3-D60 - Display", "oiio:g26_p3d60_display", ColorEncoding::Video, 0.32168f, false},
        {"Video_DCI_D65", 800, "P3-D65 - Display", "g26_p3d65_display", ColorEncoding::Video, 0.3127f, false},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(std::string(c.space) + " at EI " + std::to_string(c.ei));
        const auto tags = colorTags(c.space, c.ei);
        ASSERT_TRUE(tags);
        EXPECT_EQ(tags->name, c.name);
        EXPECT_EQ(tags->interopId, c.interopId);
        EXPECT_EQ(tags->encoding, c.encoding);
        EXPECT_EQ(tags->clipScaled, c.clipScaled);
        ASSERT_EQ(tags->chromaticities.has_value(), c.whiteX != 0);
        if (tags->chromaticities) {
            EXPECT_FLOAT_EQ((*tags->chromaticities)[6], c.whiteX);
        }
    }
    // The log and the linear wide gamut are the same primaries; AP0's blue is the one with negative y.
    EXPECT_EQ(colorTags("LogC_WideGamut", 800)->chromaticities, colorTags("SceneLinear_WideGamut", 800)->chromaticities);
    EXPECT_FLOAT_EQ((*colorTags("SceneLinear_Aces", 800)->chromaticities)[5], -0.077f);
}

TEST(ColorTags, NamesOutsideTheTableAreNone)
{
    EXPECT_FALSE(colorTags("UNKNOWN", 800));
    EXPECT_FALSE(colorTags("", 800));
    for (const char* name : {"Rec709", "ACES", "ARRI LogC3", "ARRI LogC3 (EI)", "ARRI LogC3 (EI-800)",
                             "ARRI LogC3 (EI800", "ARRI LogC3 (EI800) ", "ARRI LogC3 (EI 800)", "aces2065-1"})
        EXPECT_FALSE(readerhost::colorSpaceTagged(name)) << name;
}

TEST(ColorTags, SceneExposureScaleFromTheFramesLevels)
{
    // 12-bit: 1.0 at clip is (4095 - 256) / 4095 of full scale; mid grey at 0.18 * EI / 4 of that.
    EXPECT_NEAR(readerhost::sceneExposureScale(256, 4095, 800), 3839.0 / 4095.0 * 36.0, 1e-9);
    EXPECT_NEAR(readerhost::sceneExposureScale(0, 65535, 1600), 72.0, 1e-9);

    struct FrameCase {
        const char* space;
        const char* dataType;
        int black;  // -1: not in the header
        int ei;
        double scale;
    };
    const FrameCase cases[] = {
        {"SceneLinear_WideGamut", "12 Bit RAW", 256, 800, 3839.0 / 4095.0 * 36.0},
        {"SceneLinear_CameraNative", "16 Bit RAW", 4096, 1600, 61439.0 / 65535.0 * 72.0},
        // No black in the header: the sensor black of the bit depth, as the decoder takes it.
        {"SceneLinear_WideGamut", "12 Bit RAW", -1, 800, 4079.0 / 4095.0 * 36.0},
        {"SceneLinear_WideGamut", "16 Bit RAW", -1, 800, 65279.0 / 65535.0 * 36.0},
        // Black at or above white is the decoder's fallback too.
        {"SceneLinear_WideGamut", "12 Bit RAW", 5000, 800, 4079.0 / 4095.0 * 36.0},
        // Already at scene exposure (or not linear): nothing to scale.
        {"SceneLinear_Aces", "12 Bit RAW", 256, 800, 1.0},
        {"LogC_WideGamut", "12 Bit RAW", 256, 800, 1.0},
        {"UNKNOWN", "12 Bit RAW", 256, 800, 1.0},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::string(c.space) + ", " + c.dataType + ", black " + std::to_string(c.black));
        KelFB::FrameBuffer frame;
        frame.newAttribute<std::string>("ARRI-Decoder/ColorSpace", c.space);
        frame.newAttribute<std::string>("ARRI-Image/DataType", c.dataType);
        frame.newAttribute<int>("ARRI-Decoder/ISO", c.ei);
        if (c.black >= 0) frame.newAttribute<int>("ARRI-Content/BlackLevel", c.black);
        EXPECT_NEAR(readerhost::sceneExposureScale(frame), c.scale, 1e-9);
    }
}

} // namespace
