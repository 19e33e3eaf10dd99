/*
 * Decides from the transfer function whether a frame needs the review transform, and renders it by
 * the look asked for. The ACES look first turns the frame's colour space and exposure index into a
 * name OpenColorIO knows.
 */
#include "picture/ReviewTransform.h"

#include <stdexcept>

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"
#include "picture/OcioView.h"
#include "picture/ShippedConfig.h"
#include "picture/TechnicalView.h"
#include "readerhost/ColorTags.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

OcioView acesView(const KelFB::FrameBuffer& fb)
{
    const std::string decoderColorSpace = readerhost::decoderColorSpace(fb);
    const auto* ei = fb.attribute<int>("ARRI-Decoder/ISO");
    // A frame without the ISO attribute is tagged as EI 800.
    const auto tags = readerhost::colorTags(decoderColorSpace, ei ? ei->value() : 800);
    if (!tags) throw std::runtime_error("the review cannot name the colour space '" + decoderColorSpace + "' for OpenColorIO");
    // Clip-scaled linear frames are brought to the scene exposure their tag describes.
    return OcioView{shippedConfigPath(), tags->name, reviewDisplay, reviewView, readerhost::sceneExposureScale(fb)};
}

} // namespace

bool needsReviewTransform(const KelFB::FrameBuffer& fb)
{
    const std::string& transfer = fb.transferFunction();
    // A transfer other than these three counts as display-referred.
    return transfer == KelFB::ColorSpace::ArriLogC() || transfer == KelFB::ColorSpace::ArriLogCFilm() ||
           transfer == KelFB::ColorSpace::Linear();
}

std::vector<std::uint16_t> reviewRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels, ReviewLook look)
{
    // This branch comes first so that the technical look needs neither the config nor a nameable
    // colour space.
    if (look == ReviewLook::Technical) return technicalRec709(fb, pixels);
    return renderOcioView(acesView(fb), pixels);
}

} // namespace ari
