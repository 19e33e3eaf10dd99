#pragma once
// Encodes a frame as an OpenEXR file in memory through the OpenEXR library: RGB half (or float)
// scanlines, the header of makeExrHeader. The pixels must already be upright: OpenEXR has no
// orientation. Clip-scaled linear spaces (SceneLinear_WideGamut, SceneLinear_CameraNative) are
// written at scene exposure (readerhost::sceneExposureScale), as their tags say.
#include <vector>

#include "FramePixels.h"
#include "OutputOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// Throws what OpenEXR throws (std::exception) when it cannot encode the frame.
std::vector<unsigned char> encodeExr(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const OutputOptions& options);

} // namespace ari
