#include "readerhost/ColorTags.h"

#include <charconv>

#include "KelFB/FrameBuffer.h"
#include "readerhost/FrameMetadata.h"

namespace readerhost {
namespace {

using Xy = std::array<float, 8>;

constexpr Xy rec709 = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};
constexpr Xy rec2020 = {0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f, 0.3127f, 0.3290f};
constexpr Xy ap0 = {0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.0770f, 0.32168f, 0.33767f};
constexpr Xy awg3 = {0.6840f, 0.3130f, 0.2210f, 0.8480f, 0.0861f, -0.1020f, 0.3127f, 0.3290f};
// P3 primaries under the white each decoder space renders for: DCI's projector white, the
// ACES white (D60), D65.
constexpr Xy p3Dci = {0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.314f, 0.351f};
constexpr Xy p3D60 = {0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.32168f, 0.33767f};
constexpr Xy p3D65 = {0.680f, 0.320f, 0.265f, 0.690f, 0.150f, 0.060f, 0.3127f, 0.3290f};

struct Entry {
    const char* decoderName;
    // A LogC3 name carries the EI: "<name> (EI800)".
    const char* name;
    bool eiInName;
    // LogC3 IDs name the EI 800 curve; for them the ID holds at EI 800 only.
    const char* interopId;
    std::optional<Xy> chromaticities;
    ColorEncoding encoding;
    bool clipScaled;
};

// In the decoder's order. The BT.709-curve video spaces get no ID: their shoulder above 0.7 makes
// them neither the plain camera curve (ocio:itu709_rec709_scene) nor a display encoding. The
// gamma 2.6 spaces are display code (the shoulder is their rendering), as the display IDs say.
const Entry table[] = {
    {"Video_ITU709", "ARRI Video Rec.709", false, "", rec709, ColorEncoding::Video, false},
    {"LogC_CameraNative", "ARRI LogC3 Camera Native", true, "", std::nullopt, ColorEncoding::Log, false},
    {"Video_P3", "ARRI Video P3-DCI", false, "", p3Dci, ColorEncoding::Video, false},
    {"SceneLinear_Aces", "ACES2065-1", false, "lin_ap0_scene", ap0, ColorEncoding::SceneLinear, false},
    // The film matrix mixes the log values: no primaries describe the result.
    {"LogC_Film", "ARRI LogC3 Film", true, "", std::nullopt, ColorEncoding::Log, false},
    {"LogC_WideGamut", "ARRI LogC3", true, "ocio:arrilogc3_awg3_scene", awg3, ColorEncoding::Log, false},
    {"LogC_Monochrome", "ARRI LogC3 Monochrome", true, "", std::nullopt, ColorEncoding::Log, false},
    {"Video_Monochrome", "ARRI Video Monochrome", false, "", std::nullopt, ColorEncoding::Video, false},
    {"SceneLinear_WideGamut", "Linear ARRI Wide Gamut 3", false, "ocio:lin_awg3_scene", awg3,
     ColorEncoding::SceneLinear, true},
    {"SceneLinear_CameraNative", "Linear ARRI Camera Native", false, "", std::nullopt, ColorEncoding::SceneLinear,
     true},
    {"Video_ITU2020", "ARRI Video Rec.2020", false, "", rec2020, ColorEncoding::Video, false},
    {"Video_DCI_D60", "P3-D60 - Display", false, "oiio:g26_p3d60_display", p3D60, ColorEncoding::Video, false},
    {"Video_DCI_D65", "P3-D65 - Display", false, "g26_p3d65_display", p3D65, ColorEncoding::Video, false},
};

constexpr int idExposureIndex = 800;

std::string eiSuffix(int exposureIndex) { return " (EI" + std::to_string(exposureIndex) + ")"; }

std::optional<int> wholeNumber(std::string_view text)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value <= 0) return std::nullopt;
    return value;
}

} // namespace

std::optional<ColorTags> colorTags(std::string_view decoderColorSpace, int exposureIndex)
{
    for (const Entry& e : table) {
        if (decoderColorSpace != e.decoderName) continue;
        ColorTags tags;
        tags.name = e.eiInName ? e.name + eiSuffix(exposureIndex) : std::string(e.name);
        if (!e.eiInName || exposureIndex == idExposureIndex) tags.interopId = e.interopId;
        tags.chromaticities = e.chromaticities;
        tags.encoding = e.encoding;
        tags.clipScaled = e.clipScaled;
        return tags;
    }
    return std::nullopt;
}

const std::vector<std::string>& decoderColorSpaceNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> all;
        for (const Entry& e : table) all.emplace_back(e.decoderName);
        return all;
    }();
    return names;
}

std::optional<TaggedColorSpace> colorSpaceTagged(std::string_view name)
{
    for (const Entry& e : table) {
        const std::string_view base = e.name;
        if (!e.eiInName) {
            if (name == base) return TaggedColorSpace{e.decoderName, std::nullopt};
            continue;
        }
        constexpr std::string_view open = " (EI", close = ")";
        if (!name.starts_with(base) || !name.ends_with(close)) continue;
        std::string_view rest = name.substr(base.size());
        if (!rest.starts_with(open)) continue;
        rest = rest.substr(open.size(), rest.size() - open.size() - close.size());
        if (const auto ei = wholeNumber(rest)) return TaggedColorSpace{e.decoderName, *ei};
    }
    return std::nullopt;
}

double sceneExposureScale(double black, double white, int exposureIndex)
{
    return (white - black) / white * 0.18 * exposureIndex / 4.0;
}

double sceneExposureScale(const KelFB::FrameBuffer& frame)
{
    const auto tags = colorTags(decoderColorSpace(frame), 800);
    if (!tags || !tags->clipScaled) return 1.0;
    const auto* ei = frame.attribute<int>("ARRI-Decoder/ISO");
    // The decoder's levels: 16-bit data is full at 65535, 12-bit at 4095; black is the header's,
    // else the usual sensor black of the bit depth.
    const bool sixteenBit = fieldText(frame, "ARRI-Image/DataType").value_or("") == "16 Bit RAW";
    const double white = sixteenBit ? 65535.0 : 4095.0;
    const auto* headerBlack = frame.attribute<int>("ARRI-Content/BlackLevel");
    const bool blackUsable = headerBlack && headerBlack->value() >= 0 && headerBlack->value() < white;
    const double black = blackUsable ? headerBlack->value() : (sixteenBit ? 256.0 : 16.0);
    return sceneExposureScale(black, white, ei ? ei->value() : 800);
}

} // namespace readerhost
