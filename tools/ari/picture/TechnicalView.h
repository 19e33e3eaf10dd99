#pragma once
// The technical review view (`--look technical`): LogC (or scene-linear) camera RGB to display
// Rec709 by hand, no tone mapping. LogC is decoded with the frame's own curve constants (its
// "LogC/..." attributes, EI 800 when they are missing), the primaries converted to Rec709 (no
// chromatic adaptation: both are D65 for ARRI Wide Gamut), clipped to 0..1 and encoded with the
// Rec709 camera curve.
#include <cstdint>
#include <vector>

#include "picture/FramePixels.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// Display Rec709 codes 0..65535, interleaved like `pixels`.
std::vector<std::uint16_t> technicalRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels);

} // namespace ari
