// The colour tagging and decoder attributes of a probed frame, for every colour space and both
// colorimetric states.
#include <array>
#include <optional>

#include "ArriFixture.h"
#include "KelFB/ColorSpace.h"
#include "KelFB/FBInfo.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::ColorSpace;
using Chromaticities = KelMath::Chromaticities<float>;

const Chromaticities rec709(0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f);
const Chromaticities dciP3(0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f, 0.314f, 0.351f);
const Chromaticities aces(0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f, 0.32168f, 0.33767f);
const Chromaticities wideGamut(0.684f, 0.313f, 0.221f, 0.848f, 0.0861f, -0.102f, 0.3127f, 0.329f);
const Chromaticities rec2020(0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.329f);
// std::array compares element by element with no tolerance, so each literal must round to the very
// float the plug-in attaches. Shortening a digit here can fail the test.
const std::array<float, 16> wideGamutToXYZ = {0.5983964f,  0.271261f,   0.0769095f, 0, 0.2908683f, 0.8233573f,
                                              -0.1157822f, 0,           0.01444217f, 0.02917472f, 1.024923f, 0,
                                              0,           0,           0,           1};

// The first two fields are settings given to the reader; the rest is what its probe must then
// report.
struct TagCase {
    const char* colorspace;
    bool colorimetric;
    std::string transfer;
    std::string primaries;  // empty: not touched
    // Compared as an optional, so nullopt is itself a check: the frame must carry no
    // chromaticities, rather than the comparison being skipped.
    std::optional<Chromaticities> chromaticities;
    // Whether an RGB to XYZ matrix must be attached. A flag is enough because the wide-gamut rows
    // that set it share one matrix, wideGamutToXYZ.
    bool matrix;
};

// Builds 26 rows: ten spaces with colorimetric mode off, the same ten with it on, then three
// wide-gamut spaces in both states. The colorspace pointers stay valid after the return because
// they point to string literals.
std::vector<TagCase> tagCases()
{
    std::vector<TagCase> cases = {
        {"Video_ITU709", false, ColorSpace::Rec709(), ColorSpace::Rec709(), rec709, false},
        {"LogC_CameraNative", false, ColorSpace::ArriLogC(), "", std::nullopt, false},
        {"Video_P3", false, ColorSpace::Rec709(), ColorSpace::P3(), dciP3, false},
        {"SceneLinear_Aces", false, ColorSpace::Linear(), ColorSpace::ACES(), aces, false},
        {"LogC_Monochrome", false, ColorSpace::ArriLogC(), "Unknown", std::nullopt, false},
        {"Video_Monochrome", false, ColorSpace::Rec709(), "Unknown", std::nullopt, false},
        {"SceneLinear_CameraNative", false, ColorSpace::Linear(), "Unknown", std::nullopt, false},
        {"Video_ITU2020", false, ColorSpace::Rec2020(), ColorSpace::Rec2020(), rec2020, false},
        {"Video_DCI_D60", false, ColorSpace::None(), "Unknown", std::nullopt, false},
        {"Video_DCI_D65", false, ColorSpace::None(), "Unknown", std::nullopt, false},
    };
    // Colorimetric mode changes nothing for these.
    const std::size_t plain = cases.size();
    // The bound is the row count taken before the loop. Testing cases.size() instead would chase
    // the rows being appended and not end.
    for (std::size_t i = 0; i < plain; ++i) {
        // Appending an element of the vector to itself is allowed even when the vector has to
        // reallocate.
        cases.push_back(cases[i]);
        cases.back().colorimetric = true;
    }
    // The wide-gamut spaces: a matrix, or the scene-referred primaries in colorimetric mode.
    for (const auto& [space, transfer] : {std::pair{"LogC_Film", ColorSpace::ArriLogCFilm()},
                                          std::pair{"LogC_WideGamut", ColorSpace::ArriLogC()},
                                          std::pair{"SceneLinear_WideGamut", ColorSpace::Linear()}}) {
        // With the mode off the matrix describes the colour and the chromaticities stay unset; the
        // next row expects the reverse.
        cases.push_back({space, false, transfer, ColorSpace::ArriWideGamut(), std::nullopt, true});
        cases.push_back({space, true, transfer, ColorSpace::ArriSceneReferred(), wideGamut, false});
    }
    return cases;
}

// One file serves the whole table, since the cases differ only in reader settings. Only the probe
// runs; no pixels are decoded.
TEST(ColorTagging, EveryColorSpaceAndColorimetricState)
{
    TempFiles files;
    const std::string path = files.write("tag.ari", smallFields());
    for (const auto& c : tagCases()) {
        SCOPED_TRACE(std::string(c.colorspace) + (c.colorimetric ? " colorimetric" : ""));
        // A new reader for each case keeps the colour space and mode of the previous one from
        // carrying over.
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("colorspace", c.colorspace);
        reader->setIntAttribute("enableColorimetricMode", c.colorimetric ? 1 : 0);
        KelFB::FBInfo info;
        reader->getImageInfo(path, info);
        const auto& fb = info.metadata;
        EXPECT_EQ(fb.transferFunction(), c.transfer);
        EXPECT_EQ(fb.primaryColorSpace(), c.primaries);
        EXPECT_EQ(fb.primaries(), c.chromaticities);
        EXPECT_EQ(fb.rgbToXYZMatrix().has_value(), c.matrix);
        if (c.matrix) {
            EXPECT_EQ(*fb.rgbToXYZMatrix(), wideGamutToXYZ);
        }
        // The decoder attribute repeats the setting's own name, such as Video_P3, not the tag
        // derived from it.
        EXPECT_EQ(fb.attribute<std::string>("ARRI-Decoder/ColorSpace")->value(), c.colorspace);
    }
}

// Probes the same file twice with one reader: first with exposure index and sharpness left to the
// file, then with both set on the reader. The first probe also checks the order of the attributes
// from the LogC values on.
TEST(ColorTagging, LogCAndDecoderAttributesDescribeTheSettingsInForce)
{
    TempFiles files;
    auto fileFields = smallFields();
    fileFields.exposureIndex = 1600;
    fileFields.sharpness = 70;
    const std::string path = files.write("attrs.ari", fileFields);
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("colorspace", "Video_ITU709");
    reader->setStringAttribute("debayer", "ADA_3_SW");
    KelFB::FBInfo info;
    reader->getImageInfo(path, info);
    const auto& fb = info.metadata;

    // A Rec709 frame still has the LogC curve, for the file's EI since the reader set none.
    KelFB::LogCTransformParams p;
    // The expected curve comes from the host library's own function, so the test shows that the
    // right exposure index reaches the curve, not that the curve's formula is right.
    KelFB::getLogCCurveParams(p, nullptr, 1600.0f);
    const std::pair<std::string, float> logC[] = {
        {ColorSpace::LogCCutPoint(), p.cutPoint},         {ColorSpace::LogCLinearCutPoint(), p.linearCutPoint},
        {ColorSpace::LogCLinearOffset(), p.linearOffset}, {ColorSpace::LogCLinearSlope(), p.linearSlope},
        {ColorSpace::LogCBlackOffset(), p.blackOffset},   {ColorSpace::LogCGraySignal(), p.graySignal},
        {ColorSpace::LogCEncodingGain(), p.encodingGain}, {ColorSpace::LogCEncodingOffset(), p.encodingOffset},
        {ColorSpace::LogCBlackSignal(), p.blackSignal}};
    std::vector<std::string> names;
    for (const auto& attribute : fb.attributes()) names.push_back(attribute->name());
    // Other attributes may come before the LogC block, so its start is searched for instead of
    // being a fixed position.
    const auto firstLogC = std::find(names.begin(), names.end(), ColorSpace::LogCCutPoint());
    ASSERT_NE(firstLogC, names.end());
    // This index runs on through both loops below: nine LogC names, then six decoder names, so it
    // ends 15 places after the first LogC name.
    std::size_t index = static_cast<std::size_t>(firstLogC - names.begin());
    for (const auto& [name, value] : logC) {
        // Stops the test before a list that is too short is indexed past its end.
        ASSERT_LT(index, names.size());
        EXPECT_EQ(names[index++], name);  // in this order
        // The float comparison is exact, so the attribute has to hold the computed value
        // unrounded.
        EXPECT_EQ(fb.attribute<float>(name)->value(), value) << name;
    }
    const std::vector<std::string> decoderNames = {"ARRI-Decoder/Sharpness", "ARRI-Decoder/DownscaleMode",
                                                   "ARRI-Decoder/ISO",       "ARRI-Decoder/NumCPUs",
                                                   "ARRI-Decoder/DebayerMode", "ARRI-Decoder/ColorSpace"};
    for (const auto& name : decoderNames) {
        ASSERT_LT(index, names.size());
        EXPECT_EQ(names[index++], name);
    }
    EXPECT_EQ(names[index], "PixelAspectRatio");
    EXPECT_EQ(fb.attribute<int>("ARRI-Decoder/ISO")->value(), 1600);
    EXPECT_EQ(fb.attribute<int>("ARRI-Decoder/Sharpness")->value(), 70);
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Decoder/DebayerMode")->value(), "ADA_3_SW");

    // Reader settings that the decoder takes replace the file's.
    reader->setIntAttribute("iso", 400);
    reader->setIntAttribute("sharpness", 20);
    KelFB::FBInfo changed;
    // The reader keeps its colour space and debayer settings; only iso and sharpness changed since
    // the first probe. A separate FBInfo keeps the first probe's attributes out of these checks.
    reader->getImageInfo(path, changed);
    EXPECT_EQ(changed.metadata.attribute<int>("ARRI-Decoder/ISO")->value(), 400);
    EXPECT_EQ(changed.metadata.attribute<int>("ARRI-Decoder/Sharpness")->value(), 20);
    // Overwrites p, which is harmless to the table above because logC holds copies of the values
    // for 1600. The gray signal stands in for the whole curve here.
    KelFB::getLogCCurveParams(p, nullptr, 400.0f);
    EXPECT_EQ(changed.metadata.attribute<float>(ColorSpace::LogCGraySignal())->value(), p.graySignal);
}

} // namespace
} // namespace ioari::test
