#pragma once
// The review view for JPEG and PNG dailies: LogC (or scene-linear) camera RGB to display
// Rec709. LogC is decoded with the frame's own curve constants (its "LogC/..." attributes, EI
// 800 when they are missing), the primaries converted to Rec709 (no chromatic adaptation: both
// are D65 for ARRI Wide Gamut), clipped to 0..1 and encoded with the Rec709 camera curve. A plain
// technical view, not a creative look. Video frames are already display-referred and pass as
// they are.
#include <cstdint>
#include <vector>

#include "FramePixels.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// True when the frame's tagging asks for the transform (transfer ArriLogC, ArriLogCFilm or
// Linear).
bool needsReviewTransform(const KelFB::FrameBuffer& fb);

// Display Rec709 codes 0..65535, interleaved like `pixels`.
std::vector<std::uint16_t> reviewRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels);

} // namespace ari
