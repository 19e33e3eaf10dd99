#pragma once
// The review view for display dailies (`--review`, not EXR): LogC (or scene-linear) frames
// rendered for a Rec709 video display. The default look renders through OpenColorIO with the
// shipped config: the frame's colour tag to the ACES 1.0 SDR video output transform on a
// Rec.1886 Rec.709 display. `--look technical` is the plain hand-written view (TechnicalView.h).
// Video frames are already display-referred and pass as they are.
#include <cstdint>
#include <vector>

#include "picture/FramePixels.h"
#include "picture/PictureOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// True when the frame's tagging asks for the transform (transfer ArriLogC, ArriLogCFilm or
// Linear).
bool needsReviewTransform(const KelFB::FrameBuffer& fb);

// Display Rec709 codes 0..65535, interleaved like `pixels`. Throws std::runtime_error when the
// ACES look cannot name the frame's colour space or OpenColorIO fails.
std::vector<std::uint16_t> reviewRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels, ReviewLook look);

} // namespace ari
