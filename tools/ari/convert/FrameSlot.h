#pragma once
// A frame being decoded and the interleaved pixels it is decoded into, kept from frame to frame
// by a job (one slot per frame in flight).
#include <memory>

#include "KelFB/FrameBuffer.h"
#include "picture/FramePixels.h"

namespace ari {

// The size and sample type of a decoded frame.
struct FrameGeometry {
    int width = 0, height = 0;  // 0: nothing decoded yet
    bool half = false;
};

struct FrameSlot {
    std::unique_ptr<KelFB::FrameBuffer> frame;
    FramePixels pixels;
    FrameGeometry decoded;  // the last frame's, which the next one of a sequence keeps (--resize changes the pixels')
};

} // namespace ari
