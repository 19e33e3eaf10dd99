// The shipped OpenColorIO config (share/ari/config.ocio): clean for OpenColorIO's own checker,
// holding every colour-space name ari tags, its LogC3 curves the decoder's, and usable by
// oiiotool on the files ari writes.
#include <gtest/gtest.h>

#include <OpenColorIO/OpenColorIO.h>

#include <algorithm>
#include <cmath>

#include "ConvertFixture.h"
#include "picture/ShippedConfig.h"
#include "readerhost/ColorTags.h"
#include "render/LogC3.h"

namespace ari::test {
namespace {

namespace OCIO = OCIO_NAMESPACE;

// The EIs the config names LogC3 spaces for: ALEXA's, in third stops.
constexpr int configExposureIndices[] = {160, 200, 250, 320, 400, 500, 640, 800, 1000, 1280, 1600, 2000, 2560, 3200};

OCIO::ConstConfigRcPtr shippedConfig()
{
    static const OCIO::ConstConfigRcPtr config = OCIO::Config::CreateFromFile(ARI_SHIPPED_CONFIG);
    return config;
}

TEST(ShippedOcioConfig, PassesOciocheckWithoutAWarning)
{
    const auto result = testsupport::runProgram({"ociocheck", "--iconfig", ARI_SHIPPED_CONFIG});
    EXPECT_EQ(result.exitCode, 0) << result.all();
    EXPECT_EQ(result.all().find("WARNING"), std::string::npos) << result.all();
    EXPECT_EQ(result.all().find("ERROR"), std::string::npos) << result.all();
    EXPECT_NE(result.out.find("** Validation **\npassed"), std::string::npos) << result.out;
}

TEST(ShippedOcioConfig, HoldsEveryTaggedNameAndTheReviewView)
{
    const auto config = shippedConfig();
    for (const std::string& decoderName : readerhost::decoderColorSpaceNames())
        for (const int ei : configExposureIndices) {
            const auto tags = readerhost::colorTags(decoderName, ei);
            ASSERT_TRUE(tags) << decoderName;
            EXPECT_TRUE(config->getColorSpace(tags->name.c_str())) << "'" << tags->name << "' for " << decoderName;
        }
    bool found = false;
    for (int i = 0; i < config->getNumViews(reviewDisplay); ++i) found |= std::string(config->getView(reviewDisplay, i)) == reviewView;
    EXPECT_TRUE(found) << reviewDisplay << " / " << reviewView;
}

// The config's own camera transforms (and OpenColorIO's built-in one at EI 800) against the
// decoder's curve: a code decoded by both gives the same scene value.
TEST(ShippedOcioConfig, LogC3AtEveryEiDecodesAsTheDecoderEncodes)
{
    const auto config = shippedConfig();
    for (const int ei : configExposureIndices) {
        const auto logC = readerhost::colorTags("LogC_WideGamut", ei)->name;
        const auto linear = readerhost::colorTags("SceneLinear_WideGamut", ei)->name;
        const auto cpu = config->getProcessor(logC.c_str(), linear.c_str())->getDefaultCPUProcessor();
        const ArriRaw::render::LogC3Curve curve(ei);
        for (const double t : {0.0, 0.05, 0.092, 0.12, 0.25, 0.391, 0.6, 0.8, 0.95}) {
            float rgb[3] = {float(t), float(t), float(t)};
            cpu->applyRGB(rgb);
            const double want = curve.scene.decode(t);
            for (const float got : rgb) EXPECT_NEAR(got, want, 2e-4 * std::abs(want) + 2e-6) << logC << " at code " << t;
        }
    }
}

class OcioConvertOfOurFiles : public ConvertFixture {};

// Each decoder colour space written to TIFF, taken back to ACES2065-1 by oiiotool through the
// config under the name ari tags, lands on the decoder's own ACES rendering of the same file:
// over the mid-tones (below the video shoulder) where the file clips nothing.
TEST_F(OcioConvertOfOurFiles, ColorConvertFromEachTagToAcesMatchesTheAcesDecode)
{
    const std::string file = make("chart.ari", {"--scene", "chart", "--width", "96", "--height", "54", "--ei", "1280"});
    ASSERT_EQ(convert({"--set", "colorspace=SceneLinear_Aces", "-d", "float", file, path("aces.exr")}).exitCode, 0);
    const FloatRead aces = readFloatImage(path("aces.exr"));
    for (const std::string& decoderName : readerhost::decoderColorSpaceNames()) {
        SCOPED_TRACE(decoderName);
        KelFB::FrameBuffer frame;
        decode(frame, file, {"colorspace=" + decoderName});
        const auto tags = readerhost::colorTags(decoderName, 1280);
        const std::string tiff = path(decoderName + ".tif"), back = path(decoderName + ".exr");
        ASSERT_EQ(convert({"--set", "colorspace=" + decoderName, file, tiff}).exitCode, 0);
        const auto result = testsupport::runProgram({"oiiotool", "--colorconfig", ARI_SHIPPED_CONFIG, tiff, "--mulc",
                                                     std::to_string(readerhost::sceneExposureScale(frame)), "--colorconvert",
                                                     tags->name, "ACES2065-1", "-d", "float", "-o", back});
        ASSERT_EQ(result.exitCode, 0) << result.all();
        const FloatRead written = readFloatImage(tiff), converted = readFloatImage(back);
        ASSERT_EQ(converted.samples.size(), aces.samples.size());
        // Camera-native primaries vary by camera (the config takes them as wide gamut), and a
        // monochrome image is only checked for staying neutral.
        const bool cameraNative = decoderName.find("CameraNative") != std::string::npos;
        const bool monochrome = decoderName.find("Monochrome") != std::string::npos;
        int compared = 0, wrong = 0;
        for (std::size_t i = 0; i < aces.samples.size(); i += 3) {
            const float* want = &aces.samples[i];
            const float* got = &converted.samples[i];
            if (!std::all_of(got, got + 3, [](float v) { return std::isfinite(v); })) ++wrong;
            // Out of the space's gamut or range the file holds the clipped value.
            const float* code = &written.samples[i];
            const bool clipped = std::any_of(code, code + 3, [](float v) { return v < 0.002f || v > 0.998f; });
            if (cameraNative || clipped || *std::min_element(want, want + 3) < 0.01f || *std::max_element(want, want + 3) > 0.3f)
                continue;
            ++compared;
            const float brightest = *std::max_element(want, want + 3);
            for (int c = 0; c < 3; ++c) {
                const float reference = monochrome ? got[0] : want[c];
                // 2% of the channel, and a little of the brightest channel (the adaptations to
                // and from the ACES white differ in the last digits between config and decoder).
                wrong += std::abs(got[c] - reference) > 0.02f * reference + 0.005f * brightest;
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << compared << " mid-tone pixels";
        if (!cameraNative) {
            EXPECT_GT(compared, 200);
        }
    }
}

} // namespace
} // namespace ari::test
