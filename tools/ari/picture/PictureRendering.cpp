/*
 * Lays out, optionally reviews and optionally resizes one frame, in that order, because each step
 * reads what the one before left.
 */
#include "picture/PictureRendering.h"

#include "base/ThreadShare.h"
#include "picture/OiioModule.h"
#include "picture/ReviewTransform.h"

namespace ari {

std::vector<std::uint16_t> renderPicture(const KelFB::FrameBuffer& fb, bool upright, const PictureOptions& options,
                                         FramePixels& pixels)
{
    const int threads = threadShare(options.threads);
    layOutPixels(fb, upright, threads, pixels);
    std::vector<std::uint16_t> reviewed;
    // Stays empty for a frame that needs no transform, so `pixels` remains the picture.
    if (options.review && needsReviewTransform(fb)) reviewed = reviewRec709(fb, pixels, options.look);
    if (!options.resize.empty()) resizeImage(pixels, reviewed, options.resize, threads);
    return reviewed;
}

} // namespace ari
