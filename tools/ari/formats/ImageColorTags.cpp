/*
 * Chooses the colour names written into image files. A review output gets fixed answers that
 * depend on the look at most, since its pixels no longer hold the frame's own encoding; other
 * outputs are named from the frame buffer's colour space.
 */
#include "formats/ImageColorTags.h"

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"
#include "picture/ShippedConfig.h"
#include "readerhost/ColorTags.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

using KelFB::ColorSpace;

std::optional<readerhost::ColorTags> frameTags(const KelFB::FrameBuffer& fb)
{
    // A frame without this attribute is looked up as ISO 800.
    const auto* ei = fb.attribute<int>("ARRI-Decoder/ISO");
    return readerhost::colorTags(readerhost::decoderColorSpace(fb), ei ? ei->value() : 800);
}

// The DCI spaces are display code under a pure 2.6 power law.
bool dciGamma(const KelFB::FrameBuffer& fb)
{
    const std::string space = readerhost::decoderColorSpace(fb);
    return space == "Video_DCI_D60" || space == "Video_DCI_D65";
}

} // namespace

std::optional<std::string> imageColorSpaceName(const KelFB::FrameBuffer& fb, bool review, ReviewLook look)
{
    if (review) return look == ReviewLook::Aces ? std::string(reviewDisplay) : std::string("Rec709");
    const auto tags = frameTags(fb);
    if (!tags) return std::nullopt;
    return tags->clipScaled ? "Linear" : tags->name;
}

// Transfer and primaries are judged separately, and whatever is not recognised stays "User
// defined". The gamma is set only when no transfer name fits, so a DCI frame gets "User defined"
// with 2.6.
DpxColorCodes dpxColorCodes(const KelFB::FrameBuffer& fb, bool review)
{
    if (review) return {"ITU-R 709-4", "ITU-R 709-4", std::nullopt};
    DpxColorCodes codes{"User defined", "User defined", std::nullopt};
    const std::string& transfer = fb.transferFunction();
    if (transfer == ColorSpace::Linear()) codes.transfer = "Linear";
    // BT.2020's camera curve is BT.709's.
    else if (transfer == ColorSpace::Rec709() || transfer == ColorSpace::Rec2020()) codes.transfer = "ITU-R 709-4";
    else if (dciGamma(fb)) codes.gamma = 2.6f;
    if (fb.primaryColorSpace() == ColorSpace::Rec709()) codes.colorimetric = "ITU-R 709-4";
    return codes;
}

} // namespace ari
