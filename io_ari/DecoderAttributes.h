#pragma once
// What a decoded (or probed) frame is: transfer function, primaries or RGB to XYZ matrix, LogC
// curve parameters for the exposure index in force, the decoder settings in force, and the pixel
// aspect ratio. Everything comes from the decoder's settings in force, not from the reader's.
#include "ArriRaw/ArriRawDecoder.h"
#include "KelFB/FrameBuffer.h"

namespace ioari {

void readDecoderAttrs(KelFB::FrameBuffer& fb, const ArriRaw::ArriRawDecoder& decoder, bool colorimetricMode,
                      float pixelAspectRatio);

} // namespace ioari
