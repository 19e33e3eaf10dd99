#pragma once
// Which colour-filter pattern a camera has. The cameras whose type text starts "ALEXA65" or
// "ALEXALF" have blue-green rows at the top (G B / R G), every other camera green-red (G R / B G).
// An area that starts at an odd column or row therefore starts on another colour: ask
// render::rasterPhase(layout).colorAt, never assume green at an area's corner.
#include <cstring>

#include "render/RenderJob.h"

namespace ArriRaw::core {

// The 8 bytes of the header's camera type text, not necessarily terminated.
inline render::CfaLayout cfaLayoutForCamera(const char (&cameraType)[8]) noexcept {
    const bool blueGreen =
        std::memcmp(cameraType, "ALEXA65", 7) == 0 || std::memcmp(cameraType, "ALEXALF", 7) == 0;
    return blueGreen ? render::CfaLayout::GreenBlueRedGreen : render::CfaLayout::GreenRedBlueGreen;
}

} // namespace ArriRaw::core
