// The EXR header `ari convert` writes, read back with OpenEXR attribute by attribute.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfChromaticitiesAttribute.h>
#include <OpenEXR/ImfFloatAttribute.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfIntAttribute.h>
#include <OpenEXR/ImfRationalAttribute.h>
#include <OpenEXR/ImfStandardAttributes.h>
#include <OpenEXR/ImfStringAttribute.h>
#include <OpenEXR/ImfTimeCodeAttribute.h>
#include <OpenEXR/ImfVecAttribute.h>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

class ExrMetadata : public ConvertFixture {
protected:
    Imf::Header headerOf(const std::string& file) { return Imf::InputFile(file.c_str()).header(); }

    static std::string text(const Imf::Header& h, const char* name)
    {
        const auto* a = h.findTypedAttribute<Imf::StringAttribute>(name);
        return a ? a->value() : "(missing " + std::string(name) + ")";
    }
    static float number(const Imf::Header& h, const char* name)
    {
        const auto* a = h.findTypedAttribute<Imf::FloatAttribute>(name);
        return a ? a->value() : -12345.0f;
    }
};

TEST_F(ExrMetadata, TheTakesValuesUnderTheStandardNames)
{
    const std::string file = make("take.ari", {"--fps", "23.976", "--timecode", "10:20:30:12", "--ei", "1600"});
    const auto result = convert({file, path("take.exr")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Imf::Header h = headerOf(path("take.exr"));

    EXPECT_EQ(h.compression(), Imf::ZIP_COMPRESSION);
    ASSERT_TRUE(Imf::hasChromaticities(h));
    const Imf::Chromaticities& c = Imf::chromaticities(h);
    EXPECT_FLOAT_EQ(c.red.x, 0.6840f);
    EXPECT_FLOAT_EQ(c.green.y, 0.8480f);
    EXPECT_FLOAT_EQ(c.blue.y, -0.1020f);
    EXPECT_FLOAT_EQ(c.white.x, 0.3127f);
    ASSERT_TRUE(Imf::hasAdoptedNeutral(h));
    EXPECT_EQ(Imf::adoptedNeutral(h), Imath::V2f(0.3127f, 0.3290f));
    EXPECT_EQ(h.pixelAspectRatio(), 1.0f);
    ASSERT_TRUE(Imf::hasTimeCode(h));
    const Imf::TimeCode tc = Imf::timeCode(h);
    EXPECT_EQ(std::vector<int>({tc.hours(), tc.minutes(), tc.seconds(), tc.frame()}), std::vector<int>({10, 20, 30, 12}));
    ASSERT_TRUE(Imf::hasFramesPerSecond(h));
    EXPECT_EQ(Imf::framesPerSecond(h).n, 24000);
    EXPECT_EQ(Imf::framesPerSecond(h).d, 1001u);
    EXPECT_EQ(text(h, "capDate"), "2026:12:22 14:30:15");
    EXPECT_EQ(number(h, "utcOffset"), -3600.0f);  // UTC+01:00: local time minus one hour is UTC
    EXPECT_FLOAT_EQ(number(h, "expTime"), 0.02f);
    EXPECT_FLOAT_EQ(number(h, "aperture"), 2.8f);
    EXPECT_EQ(number(h, "isoSpeed"), 1600.0f);
    EXPECT_FLOAT_EQ(number(h, "focus"), 3.5f);
    EXPECT_EQ(text(h, "owner"), "Kelmar");
    EXPECT_EQ(text(h, "comments"), "io_ari sample, scene 12, take 3");
    EXPECT_EQ(text(h, "cameraMake"), "ARRI");
    EXPECT_EQ(text(h, "cameraModel"), "ALEXA Mini");
    EXPECT_EQ(text(h, "cameraSerialNumber"), "4711");
    EXPECT_EQ(text(h, "lensModel"), "Sample Prime 35");
    EXPECT_EQ(text(h, "reelName"), "A001");
}

TEST_F(ExrMetadata, EveryFrameAttributeUnderItsOwnName)
{
    const std::string file = make("all.ari");
    ASSERT_EQ(convert({file, path("all.exr")}).exitCode, 0);
    const Imf::Header h = headerOf(path("all.exr"));
    KelFB::FrameBuffer frame;
    decode(frame, file);
    int checked = 0;
    for (const auto& attribute : frame.attributes()) {
        const std::string& name = attribute->name();
        if (name == "PixelAspectRatio") continue;
        if (const auto* s = dynamic_cast<const KelFB::TypedFBAttribute<std::string>*>(attribute.get())) {
            const std::string trimmed = s->value().substr(0, s->value().find_last_not_of('\0') + 1);
            EXPECT_EQ(text(h, name.c_str()), trimmed) << name;
        } else if (const auto* i = dynamic_cast<const KelFB::TypedFBAttribute<int>*>(attribute.get())) {
            const auto* a = h.findTypedAttribute<Imf::IntAttribute>(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->value(), i->value()) << name;
        } else if (const auto* f = dynamic_cast<const KelFB::TypedFBAttribute<float>*>(attribute.get())) {
            EXPECT_EQ(number(h, name.c_str()), f->value()) << name;
        } else {
            EXPECT_NE(h.find(name), h.end()) << name;
        }
        ++checked;
    }
    EXPECT_GT(checked, 60);
    EXPECT_EQ(text(h, "ARRI-Camera/Master"), "01:00:00:00");
    EXPECT_EQ(text(h, "ARRI-Lens/LensModel"), "Sample Prime 35");  // NUL padding gone
}

TEST_F(ExrMetadata, ChromaticitiesFollowTheColorSpace)
{
    struct Case {
        std::string colorspace;
        std::array<float, 8> xy;
    };
    const std::vector<Case> cases = {
        {"Video_ITU709", {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f}},
        {"Video_P3", {0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.314f, 0.351f}},
        {"Video_ITU2020", {0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f}},
        {"SceneLinear_Aces", {0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f, 0.32168f, 0.33767f}},
    };
    const std::string file = make("cs.ari", {"--squeeze", "2"});
    for (const auto& c : cases) {
        const std::string out = path(c.colorspace + ".exr");
        ASSERT_EQ(convert({"--set", "colorspace=" + c.colorspace, file, out}).exitCode, 0) << c.colorspace;
        const Imf::Header h = headerOf(out);
        ASSERT_TRUE(Imf::hasChromaticities(h)) << c.colorspace;
        const Imf::Chromaticities& got = Imf::chromaticities(h);
        const std::array<float, 8> xy = {got.red.x, got.red.y, got.green.x, got.green.y,
                                         got.blue.x, got.blue.y, got.white.x, got.white.y};
        for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(xy[i], c.xy[i]) << c.colorspace << " value " << i;
        EXPECT_EQ(h.pixelAspectRatio(), 2.0f) << c.colorspace;
    }
}

TEST_F(ExrMetadata, StrictAcesContainerOnlyForAces)
{
    const std::string file = make("aces.ari");
    const auto ok = convert({"--set", "colorspace=SceneLinear_Aces", "--compression", "aces", file, path("aces.exr")});
    ASSERT_EQ(ok.exitCode, 0) << ok.err;
    const Imf::Header h = headerOf(path("aces.exr"));
    EXPECT_EQ(h.compression(), Imf::NO_COMPRESSION);
    const auto* flag = h.findTypedAttribute<Imf::IntAttribute>("acesImageContainerFlag");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->value(), 1);
    EXPECT_FLOAT_EQ(Imf::chromaticities(h).red.x, 0.7347f);
    EXPECT_TRUE(Imf::hasTimeCode(h));
    for (auto it = h.begin(); it != h.end(); ++it)
        EXPECT_NE(std::string(it.name()).rfind("ARRI", 0), 0u) << it.name() << " in the strict container";
    for (auto it = h.channels().begin(); it != h.channels().end(); ++it) EXPECT_EQ(it.channel().type, Imf::HALF);

    const auto refused = convert({"--compression", "aces", file, path("logc.exr")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("SceneLinear_Aces"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("logc.exr")));
    EXPECT_FALSE(temporaryFilesLeft());

    ASSERT_EQ(convert({"--compression", "piz", file, path("piz.exr")}).exitCode, 0);
    EXPECT_EQ(headerOf(path("piz.exr")).compression(), Imf::PIZ_COMPRESSION);
}

} // namespace
} // namespace ari::test
