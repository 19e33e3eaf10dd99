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

#include <filesystem>
#include <map>
#include <optional>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

// The helpers read headers through OpenEXR itself rather than OpenImageIO, so each test sees the
// attributes under the names and types the file really stores. Files come from the fixture: make()
// writes a source frame into the temporary folder, convert() turns it into an EXR, and headerOf()
// reads that back.
class ExrMetadata : public ConvertFixture {
protected:
    // Returns a copy because header() refers into the InputFile, which is a temporary here and is
    // destroyed when the function returns.
    Imf::Header headerOf(const std::string& file) { return Imf::InputFile(file.c_str()).header(); }

    static std::string text(const Imf::Header& h, const char* name)
    {
        // findTypedAttribute gives null both for an absent attribute and for one of another type,
        // so a string stored as, say, an int also reads as missing.
        const auto* a = h.findTypedAttribute<Imf::StringAttribute>(name);
        return a ? a->value() : "(missing " + std::string(name) + ")";
    }
    // The fallback -12345 is a value no test expects: an absent or wrongly typed attribute fails
    // the comparison instead of dereferencing null.
    static float number(const Imf::Header& h, const char* name)
    {
        const auto* a = h.findTypedAttribute<Imf::FloatAttribute>(name);
        return a ? a->value() : -12345.0f;
    }
};

TEST_F(ExrMetadata, TheTakesValuesUnderTheStandardNames)
{
    // These three options come back below in EXR's own forms: 23.976 as the rational 24000/1001,
    // the timecode as its four fields, the EI as isoSpeed.
    const std::string file = make("take.ari", {"--fps", "23.976", "--timecode", "10:20:30:12", "--ei", "1600"});
    const auto result = convert({file, path("take.exr")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const Imf::Header h = headerOf(path("take.exr"));

    EXPECT_EQ(h.compression(), Imf::ZIP_COMPRESSION);
    // No colour space chosen: scene-linear ACES2065-1 in half floats.
    EXPECT_EQ(text(h, "ARRI-Decoder/ColorSpace"), "SceneLinear_Aces");
    EXPECT_EQ(text(h, "colorInteropID"), "lin_ap0_scene");
    // An ASSERT, since Imf::chromaticities throws when the header has no such attribute. The
    // reference it returns points into h, which must outlive it; the same guard precedes the
    // adopted neutral, time code and frame rate.
    ASSERT_TRUE(Imf::hasChromaticities(h));
    const Imf::Chromaticities& c = Imf::chromaticities(h);
    EXPECT_FLOAT_EQ(c.red.x, 0.7347f);
    EXPECT_FLOAT_EQ(c.green.y, 1.0f);
    EXPECT_FLOAT_EQ(c.blue.y, -0.0770f);
    EXPECT_FLOAT_EQ(c.white.x, 0.32168f);
    ASSERT_TRUE(Imf::hasAdoptedNeutral(h));
    EXPECT_EQ(Imf::adoptedNeutral(h), Imath::V2f(0.32168f, 0.33767f));
    for (auto it = h.channels().begin(); it != h.channels().end(); ++it) EXPECT_EQ(it.channel().type, Imf::HALF);
    EXPECT_EQ(h.pixelAspectRatio(), 1.0f);
    ASSERT_TRUE(Imf::hasTimeCode(h));
    const Imf::TimeCode tc = Imf::timeCode(h);
    EXPECT_EQ(std::vector<int>({tc.hours(), tc.minutes(), tc.seconds(), tc.frame()}), std::vector<int>({10, 20, 30, 12}));
    ASSERT_TRUE(Imf::hasFramesPerSecond(h));
    // Numerator and denominator are compared exactly: 24000/1001 is 23.97602..., so a rational
    // built straight from the decimal 23.976 would not pass.
    EXPECT_EQ(Imf::framesPerSecond(h).n, 24000);
    EXPECT_EQ(Imf::framesPerSecond(h).d, 1001u);
    // No option given above sets this value or most of those that follow. They are what `ari make`
    // writes for its sample scene, so a change to that scene has to be repeated here.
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

// Walks the attributes of the frame decoded by the plug-in and looks each one up in the converted
// file under the same name. Strings, ints and floats are compared by type and value.
TEST_F(ExrMetadata, EveryFrameAttributeUnderItsOwnName)
{
    const std::string file = make("all.ari");
    KelFB::FrameBuffer frame;
    decode(frame, file, {"colorspace=SceneLinear_Aces"});  // EXR's own default
    // The decoder records its thread count: ari's reader is given the reference reader's.
    const auto* threads = frame.attribute<int>("ARRI-Decoder/NumCPUs");
    ASSERT_NE(threads, nullptr);
    ASSERT_EQ(convert({"--threads", std::to_string(threads->value()), file, path("all.exr")}).exitCode, 0);
    const Imf::Header h = headerOf(path("all.exr"));
    int checked = 0;
    for (const auto& attribute : frame.attributes()) {
        const std::string& name = attribute->name();
        // EXR has a required header field of its own for this, pixelAspectRatio, which other tests
        // here check.
        if (name == "PixelAspectRatio") continue;
        if (const auto* s = dynamic_cast<const KelFB::TypedFBAttribute<std::string>*>(attribute.get())) {
            // Cuts trailing NULs only: for "Prime" followed by two NULs the last other character
            // is at 4, so 5 characters are kept. A value that is empty or all NULs gives npos, and
            // npos + 1 wraps to 0, leaving an empty string.
            const std::string trimmed = s->value().substr(0, s->value().find_last_not_of('\0') + 1);
            EXPECT_EQ(text(h, name.c_str()), trimmed) << name;
        } else if (const auto* i = dynamic_cast<const KelFB::TypedFBAttribute<int>*>(attribute.get())) {
            // Null also when the attribute exists with another type, so an int written as a float
            // or a string fails here.
            const auto* a = h.findTypedAttribute<Imf::IntAttribute>(name);
            ASSERT_NE(a, nullptr) << name;
            EXPECT_EQ(a->value(), i->value()) << name;
        } else if (const auto* f = dynamic_cast<const KelFB::TypedFBAttribute<float>*>(attribute.get())) {
            EXPECT_EQ(number(h, name.c_str()), f->value()) << name;
        } else {
            // Attributes of any other type are only checked for presence; their values are not
            // compared.
            EXPECT_NE(h.find(name), h.end()) << name;
        }
        ++checked;
    }
    // Without a lower bound the loop would pass on a frame that carried few attributes or none.
    EXPECT_GT(checked, 60);
    // Fixed values, unlike the loop's, which would agree even if the decoder and the converter
    // were wrong in the same way.
    EXPECT_EQ(text(h, "ARRI-Camera/Master"), "01:00:00:00");
    EXPECT_EQ(text(h, "ARRI-Lens/LensModel"), "Sample Prime 35");  // NUL padding gone
}

TEST_F(ExrMetadata, ColorTagsFollowTheColorSpace)
{
    using Xy = std::array<float, 8>;
    // The order is x then y of red, green, blue and white, the order of EXR's eight chromaticities
    // floats, so the arrays are compared index by index below.
    const Xy rec709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
    const Xy awg3 = {0.684f, 0.313f, 0.221f, 0.848f, 0.0861f, -0.102f, 0.3127f, 0.3290f};
    const Xy ap0 = {0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f, 0.32168f, 0.33767f};
    struct Case {
        std::string colorspace;
        std::string ei;
        std::string interopId;  // empty: no attribute
        std::optional<Xy> xy;   // none: no chromaticities
    };
    // The ID and the primaries are expected independently of each other: Video_ITU709, for one,
    // has primaries but no ID.
    const std::vector<Case> cases = {
        {"SceneLinear_Aces", "800", "lin_ap0_scene", ap0},
        {"LogC_WideGamut", "800", "ocio:arrilogc3_awg3_scene", awg3},
        // The ID is the EI 800 curve's; the primaries hold at any EI.
        {"LogC_WideGamut", "1600", "", awg3},
        {"SceneLinear_WideGamut", "800", "ocio:lin_awg3_scene", awg3},
        // Camera-native, monochrome and film-matrix images have no primaries to name.
        {"LogC_CameraNative", "800", "", std::nullopt},
        {"SceneLinear_CameraNative", "800", "", std::nullopt},
        {"LogC_Monochrome", "800", "", std::nullopt},
        {"Video_Monochrome", "800", "", std::nullopt},
        {"LogC_Film", "800", "", std::nullopt},
        {"Video_ITU709", "800", "", rec709},
        {"Video_P3", "800", "", Xy{0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.314f, 0.351f}},
        {"Video_ITU2020", "800", "", Xy{0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f}},
        {"Video_DCI_D60", "800", "oiio:g26_p3d60_display", Xy{0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.32168f, 0.33767f}},
        {"Video_DCI_D65", "800", "g26_p3d65_display", Xy{0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.3127f, 0.3290f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorspace + " at EI " + c.ei);
        // The source is named by EI alone, so cases with the same EI write the same file again;
        // the output name adds the colour space, which keeps the two LogC_WideGamut cases apart.
        // The squeeze of 2 makes the pixel aspect ratio checked last differ from the usual 1.
        const std::string file = make("cs" + c.ei + ".ari", {"--squeeze", "2", "--ei", c.ei});
        const std::string out = path(c.colorspace + c.ei + ".exr");
        ASSERT_EQ(convert({"--set", "colorspace=" + c.colorspace, file, out}).exitCode, 0);
        // As OpenImageIO reads it back.
        const OIIO::ImageSpec header = readHeader(out).imageSpec;
        EXPECT_EQ(header.get_string_attribute("ARRI-Decoder/ColorSpace"), c.colorspace);
        EXPECT_EQ(header.get_string_attribute("colorInteropID"), c.interopId);
        // get_string_attribute returns an empty string for a missing attribute, so the line above
        // cannot tell a missing ID from an empty one; this one can.
        EXPECT_EQ(header.find_attribute("colorInteropID") != nullptr, !c.interopId.empty());
        const OIIO::ParamValue* xy = header.find_attribute("chromaticities");
        // Stops the test on a mismatch, so inside the block below c.xy is known to hold a value
        // and can be dereferenced.
        ASSERT_EQ(xy != nullptr, c.xy.has_value());
        if (xy) {
            // The type has to be settled before data() is read as eight floats.
            ASSERT_EQ(xy->type(), OIIO::TypeDesc(OIIO::TypeDesc::FLOAT, 8));
            for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(static_cast<const float*>(xy->data())[i], (*c.xy)[i]) << i;
        }
        EXPECT_EQ(header.get_float_attribute("PixelAspectRatio"), 2.0f);
    }
}

// A flat mid-grey scene: scene-linear EXRs hold it at 0.18 (the clip-scaled spaces after their
// scale, at either bit depth and EI), LogC ones at the curve's code for 0.18.
TEST_F(ExrMetadata, MidGreyAtSceneExposure)
{
    struct Case {
        std::vector<std::string> makeOptions;
        std::vector<std::string> convertOptions;
        // Expected in all three channels at the centre of the image, since the scene is a neutral
        // grey.
        float grey;
    };
    const std::vector<Case> cases = {
        {{}, {}, 0.18f},
        {{}, {"--set", "colorspace=SceneLinear_WideGamut"}, 0.18f},
        {{}, {"--set", "colorspace=SceneLinear_WideGamut", "-d", "float"}, 0.18f},
        {{}, {"--set", "colorspace=SceneLinear_CameraNative"}, 0.18f},
        {{"--ei", "3200"}, {"--set", "colorspace=SceneLinear_WideGamut"}, 0.18f},
        {{"--ei", "400"}, {"--set", "colorspace=SceneLinear_CameraNative", "-d", "float"}, 0.18f},
        {{"--ei", "1600"}, {}, 0.18f},
        {{"--data-type", "4"}, {"--set", "colorspace=SceneLinear_WideGamut"}, 0.18f},
        {{"--black", "1024"}, {"--set", "colorspace=SceneLinear_CameraNative"}, 0.18f},
        // LogC3 EI 800 code of mid grey: not rescaled.
        {{}, {"--set", "colorspace=LogC_WideGamut"}, 0.391f},
    };
    int n = 0;
    for (const auto& c : cases) {
        // make() puts its own "--scene sample" first and appends these, so the later "flat" wins,
        // and a case's own options come after both.
        std::vector<std::string> makeOptions = {"--scene", "flat"};
        makeOptions.insert(makeOptions.end(), c.makeOptions.begin(), c.makeOptions.end());
        const std::string file = make("grey" + std::to_string(n) + ".ari", makeOptions);
        // The number is raised only here, after the source name has used it, so a case's source
        // and output share it and no two cases share a file.
        const std::string out = path("grey" + std::to_string(n++) + ".exr");
        std::vector<std::string> arguments = c.convertOptions;
        arguments.insert(arguments.end(), {file, out});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const FloatRead back = readFloatImage(out);
        // Guards the indexing below, which takes three interleaved channels. A file that could not
        // be opened leaves a default spec with no channels and stops here too.
        ASSERT_EQ(back.imageSpec.nchannels, 3);
        const std::vector<float>& rgb = back.samples;
        const int width = back.imageSpec.width, height = back.imageSpec.height;
        // Index of the red sample of the centre pixel: for 64 x 36 it is (18 * 64 + 32) * 3 =
        // 3552, with green and blue right after it.
        const std::size_t centre = (static_cast<std::size_t>(height / 2) * width + width / 2) * 3;
        // The tolerance is 3% of the expected value: 0.0054 around 0.18, about 0.0117 around
        // 0.391.
        for (int ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(rgb[centre + ch], c.grey, c.grey * 0.03f) << out << " channel " << ch << " (" << c.convertOptions.size() << " options)";
    }
}

// The EXR default applies only where no colour space was chosen, on the command line or in
// IOARI_ARGS.
TEST_F(ExrMetadata, AChosenColorSpaceWinsOverTheDefault)
{
    const std::string file = make("choice.ari");
    ASSERT_EQ(convert({"--set", "colorspace=LogC_WideGamut", file, path("set.exr")}).exitCode, 0);
    // This ID belongs to LogC at EI 800; had the ACES default been applied, it would be
    // lin_ap0_scene.
    EXPECT_EQ(text(headerOf(path("set.exr")), "colorInteropID"), "ocio:arrilogc3_awg3_scene");
    for (const char* args : {"--colorspace LogC_WideGamut", "--colorspace=LogC_WideGamut"}) {
        // "--colorspace" is 12 characters long, so args[12] is the separator: '=' gives env1.exr
        // and a blank env2.exr.
        const std::string out = path(std::string("env") + (args[12] == '=' ? "1" : "2") + ".exr");
        // Calls runAri directly because convert() passes the fixed cleanEnvironment, which leaves
        // no way to set IOARI_ARGS.
        const auto result = runAri({"convert", file, out}, {{"IOARI_ARGS", args}, {"IOARI_PLUGIN", std::nullopt}});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(text(headerOf(out), "ARRI-Decoder/ColorSpace"), "LogC_WideGamut") << args;
    }
}

// The level is judged by its effect: the same source is compressed at several levels and the file
// sizes are compared, a higher level discarding more and giving a smaller file.
TEST_F(ExrMetadata, DwaLevelIsTheCompressorsLevel)
{
    const std::string file = make("dwa.ari", {"--width", "256", "--height", "144"});
    std::map<std::string, std::uintmax_t> sizes;
    for (const std::string compression : {"dwaa", "dwaa:5", "dwaa:45", "dwaa:2000", "dwab:5", "dwab:2000"}) {
        // Drops the colon from the file name: "dwaa:5" becomes dwaa5.exr. For plain "dwaa" the min
        // keeps the start at 4, the end of the string, where substr gives an empty string;
        // starting at 5 would throw.
        const std::string out = path(compression.substr(0, 4) + compression.substr(std::min<std::size_t>(compression.size(), 5)) + ".exr");
        const auto result = convert({"--compression", compression, file, out});
        ASSERT_EQ(result.exitCode, 0) << compression << "\n" << result.err;
        EXPECT_EQ(headerOf(out).compression(), compression.starts_with("dwaa") ? Imf::DWAA_COMPRESSION : Imf::DWAB_COMPRESSION);
        sizes[compression] = std::filesystem::file_size(out);
    }
    // The keys must match the list above letter for letter, because operator[] adds a missing key
    // with size 0.
    EXPECT_EQ(sizes["dwaa"], sizes["dwaa:45"]) << "45 is OpenEXR's default level";
    EXPECT_LT(sizes["dwaa:2000"], sizes["dwaa:5"]);
    EXPECT_LT(sizes["dwab:2000"], sizes["dwab:5"]);
    // Missing, zero, negative, non-numeric, trailing-text and non-finite levels, then levels on
    // compressions that take none, and a level without a name. Each must end as a usage error,
    // exit code 2, whose message shows the accepted form.
    for (const std::string bad : {"dwaa:", "dwaa:0", "dwaa:-3", "dwaa:x", "dwaa:45x", "dwaa:nan", "dwaa:inf", "zip:5", "piz:45", ":45"}) {
        const auto refused = convert({"--compression", bad, file, path("bad.exr")});
        EXPECT_EQ(refused.exitCode, 2) << bad;
        EXPECT_NE(refused.err.find("dwaa[:LEVEL]"), std::string::npos) << bad << ": " << refused.err;
    }
    // All refused conversions name the same target, so one check after the loop covers them all.
    EXPECT_FALSE(std::filesystem::exists(path("bad.exr")));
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
    // rfind with position 0 matches only at the start, so it returns 0 exactly for names beginning
    // with "ARRI". Only names are tested: cameraMake may still hold the value "ARRI".
    for (auto it = h.begin(); it != h.end(); ++it)
        EXPECT_NE(std::string(it.name()).rfind("ARRI", 0), 0u) << it.name() << " in the strict container";
    for (auto it = h.channels().begin(); it != h.channels().end(); ++it) EXPECT_EQ(it.channel().type, Imf::HALF);

    // No colour space chosen: the EXR default is ACES, which the container takes.
    ASSERT_EQ(convert({"--compression", "aces", file, path("default.exr")}).exitCode, 0);
    // The arguments are well formed but the colour space does not fit the container, so the exit
    // code is 1 rather than the 2 of usage errors. The message must name the space that is needed,
    // and neither the target nor a temporary file may remain.
    const auto refused = convert({"--set", "colorspace=LogC_WideGamut", "--compression", "aces", file, path("logc.exr")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("SceneLinear_Aces"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("logc.exr")));
    EXPECT_FALSE(temporaryFilesLeft());

    ASSERT_EQ(convert({"--compression", "piz", file, path("piz.exr")}).exitCode, 0);
    EXPECT_EQ(headerOf(path("piz.exr")).compression(), Imf::PIZ_COMPRESSION);
}

} // namespace
} // namespace ari::test
