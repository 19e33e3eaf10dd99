#pragma once
// A frame being decoded and the interleaved pixels it is decoded into, kept from frame to frame
// by a job (one slot per frame in flight).
#include <memory>

#include "FramePixels.h"
#include "KelFB/FrameBuffer.h"

namespace ari {

struct FrameSlot {
    std::unique_ptr<KelFB::FrameBuffer> frame;
    FramePixels pixels;
};

} // namespace ari
