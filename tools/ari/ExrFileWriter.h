#pragma once
// Writes a frame as an OpenEXR file through the OpenEXR library: RGB half (or float) scanlines,
// the header of makeExrHeader. The pixels must already be upright: OpenEXR has no orientation.
#include <string>

#include "FramePixels.h"
#include "OutputOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

void writeExrFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::string& path,
                  const OutputOptions& options);

} // namespace ari
