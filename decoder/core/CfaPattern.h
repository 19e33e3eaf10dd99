#pragma once
// Which colour filter sits over a stored pixel. The pattern is a property of the camera: the
// cameras whose type text starts "ALEXA65" or "ALEXALF" have blue-green rows at the top
// (G B / R G), every other camera green-red (G R / B G). An area that starts at an odd column or
// row therefore starts on another colour; always ask colorAt, never assume green at an area's corner.
#include <cstring>

#include "render/RenderJob.h"

namespace ArriRaw::core {

enum class CfaColor { Red, Green, Blue };

// The 8 bytes of the header's camera type text, not necessarily terminated.
inline render::CfaLayout cfaLayoutForCamera(const char (&cameraType)[8]) noexcept {
    const bool blueGreen =
        std::memcmp(cameraType, "ALEXA65", 7) == 0 || std::memcmp(cameraType, "ALEXALF", 7) == 0;
    return blueGreen ? render::CfaLayout::GreenBlueRedGreen : render::CfaLayout::GreenRedBlueGreen;
}

// Colour of stored pixel (x, y), both >= 0.
inline CfaColor colorAt(render::CfaLayout layout, int x, int y) noexcept {
    if ((x + y) % 2 == 0) return CfaColor::Green;
    const bool firstRowColor = (y % 2 == 0);  // the non-green colour of row 0
    if (layout == render::CfaLayout::GreenRedBlueGreen) return firstRowColor ? CfaColor::Red : CfaColor::Blue;
    return firstRowColor ? CfaColor::Blue : CfaColor::Red;
}

} // namespace ArriRaw::core
