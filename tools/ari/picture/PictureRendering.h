#pragma once
// The one way a decoded frame becomes the picture a file or a movie takes: its samples laid out
// as RGB rows, through the review transform when asked and the frame's tagging needs it, resized
// when asked, all on the frame's share of threads.
#include <cstdint>
#include <vector>

#include "picture/FramePixels.h"
#include "picture/PictureOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// Lays the frame out in `pixels` (turned upright when `upright`) and applies options.review and
// options.resize. Returns the review's display codes (width * height * 3), or nothing when the
// frame's own samples, in `pixels`, are the picture. Throws std::runtime_error.
std::vector<std::uint16_t> renderPicture(const KelFB::FrameBuffer& fb, bool upright, const PictureOptions& options,
                                         FramePixels& pixels);

} // namespace ari
