// `ari convert --review`: the ACES look through the shipped OpenColorIO config, checked against
// oiiotool and ocioconvert rendering the same frame through the same config, and what happens
// when the config is missing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ConvertFixture.h"
#include "picture/ShippedConfig.h"
#include "readerhost/ColorTags.h"

namespace ari::test {
namespace {

using OIIO::TypeDesc;

class Review : public ConvertFixture {
protected:
    // ari finds the config beside itself, as from an install.
    static ProgramResult convertWithShippedConfig(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "convert");
        Environment environment = cleanEnvironment;
        environment["ARI_OCIO_CONFIG"] = std::nullopt;
        return runAri(arguments, environment);
    }
};

int largestDifference(const ImageRead& a, const ImageRead& b)
{
    EXPECT_EQ(a.samples.size(), b.samples.size());
    int largest = 0;
    for (std::size_t i = 0; i < std::min(a.samples.size(), b.samples.size()); ++i)
        largest = std::max(largest, std::abs(int(a.samples[i]) - int(b.samples[i])));
    return largest;
}

// The frame's tag to the review display and view, by oiiotool from the frame as ari writes it
// to TIFF (16-bit, or float for a half frame), clip-scaled frames brought to scene exposure.
TEST_F(Review, MatchesTheConfigsViewInOiiotool)
{
    struct Case {
        std::string colorSpace;
        std::vector<std::string> make;
    };
    const std::vector<Case> cases = {
        {"LogC_WideGamut", {}},                        // OpenColorIO's built-in LogC3
        {"LogC_WideGamut", {"--ei", "2000"}},          // the config's own curve, highlight spline
        {"LogC_Film", {"--ei", "400"}},
        {"SceneLinear_Aces", {}},                      // half samples
        {"SceneLinear_WideGamut", {"--ei", "1600"}},   // clip-scaled
        {"LogC_Monochrome", {"--scene", "highlights"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorSpace + " " + std::to_string(index));
        const std::string name = "f" + std::to_string(index++);
        const std::string file = make(name + ".ari", c.make);
        const std::vector<std::string> set = {"--set", "colorspace=" + c.colorSpace};
        KelFB::FrameBuffer frame;
        decode(frame, file, {"colorspace=" + c.colorSpace});
        const auto* ei = frame.attribute<int>("ARRI-Decoder/ISO");
        const auto tags = readerhost::colorTags(c.colorSpace, ei ? ei->value() : 800);
        ASSERT_TRUE(tags);

        std::vector<std::string> review = set, plain = set;
        review.insert(review.end(), {"--review", file, path(name + ".png")});
        plain.insert(plain.end(), {file, path(name + ".tif")});
        const auto reviewed = convertWithShippedConfig(review);
        ASSERT_EQ(reviewed.exitCode, 0) << reviewed.err;
        ASSERT_EQ(convert(plain).exitCode, 0);
        const auto result = testsupport::runProgram(
            {"oiiotool", "--colorconfig", ARI_SHIPPED_CONFIG, path(name + ".tif"), "--mulc",
             std::to_string(readerhost::sceneExposureScale(frame)), "--iscolorspace", tags->name, "--ociodisplay",
             reviewDisplay, reviewView, "-d", "uint16", "-o", path(name + "-oiiotool.tif")});
        ASSERT_EQ(result.exitCode, 0) << result.all();
        // The same processing, on 16-bit or half input in ari and float input in oiiotool.
        EXPECT_LE(largestDifference(readImage(path(name + ".png"), TypeDesc::UINT16),
                                    readImage(path(name + "-oiiotool.tif"), TypeDesc::UINT16)),
                  40);
    }
}

TEST_F(Review, MatchesOcioconvertsView)
{
    const std::string file = make("in.ari", {"--scene", "highlights"});
    ASSERT_EQ(convertWithShippedConfig({"--review", file, path("review.png")}).exitCode, 0);
    ASSERT_EQ(convert({file, path("logc.tif")}).exitCode, 0);
    const auto result = testsupport::runProgram({"ocioconvert", "--view", path("logc.tif"), "ARRI LogC3 (EI800)",
                                                 path("ocio.tif"), reviewDisplay, reviewView},
                                                {{"OCIO", ARI_SHIPPED_CONFIG}});
    ASSERT_EQ(result.exitCode, 0) << result.all();
    EXPECT_LE(largestDifference(readImage(path("review.png"), TypeDesc::UINT16), readImage(path("ocio.tif"), TypeDesc::UINT16)), 40);
}

// The ACES look is a tone mapping: grey lower than the technical view's plain camera curve, and
// highlights that clip there kept below white.
TEST_F(Review, AcesLookIsTheDefaultAndTechnicalThePlainView)
{
    const std::string file = make("grey.ari", {"--scene", "flat"});
    ASSERT_EQ(convertWithShippedConfig({"--review", file, path("aces.png")}).exitCode, 0);
    ASSERT_EQ(convertWithShippedConfig({"--look", "aces", file, path("acesNamed.png")}).exitCode, 0);
    ASSERT_EQ(convertWithShippedConfig({"--look", "technical", file, path("technical.png")}).exitCode, 0);
    EXPECT_EQ(readText(path("aces.png")), readText(path("acesNamed.png")));
    const std::size_t centre = (18 * 64 + 32) * 3 + 1;
    const double aces = readImage(path("aces.png"), TypeDesc::UINT16).samples[centre] / 65535.0;
    const double technical = readImage(path("technical.png"), TypeDesc::UINT16).samples[centre] / 65535.0;
    EXPECT_NEAR(technical, 0.409, 0.01);
    EXPECT_LT(aces, technical - 0.015);
}

// The technical look needs no config; the ACES look fails the frame naming the config it could
// not read, and leaves nothing behind.
TEST_F(Review, WithoutItsConfigOnlyTheAcesLookFails)
{
    const std::string file = make("in.ari");
    const std::string missing = path("nowhere/config.ocio");
    Environment environment = cleanEnvironment;
    environment["ARI_OCIO_CONFIG"] = missing;
    const auto aces = runAri({"convert", "--review", file, path("aces.png")}, environment);
    EXPECT_EQ(aces.exitCode, 1);
    EXPECT_NE(aces.err.find(missing), std::string::npos) << aces.err;
    EXPECT_FALSE(std::filesystem::exists(path("aces.png")));
    EXPECT_FALSE(temporaryFilesLeft());
    const auto technical = runAri({"convert", "--look", "technical", file, path("technical.png")}, environment);
    EXPECT_EQ(technical.exitCode, 0) << technical.err;
}

} // namespace
} // namespace ari::test
