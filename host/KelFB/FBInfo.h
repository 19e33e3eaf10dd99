#pragma once
// What a reader's probe reports about a file before any decode.
#include "KelFB/FrameBuffer.h"

namespace KelFB {

struct KEL_API FBInfo {
    int width = 0;
    int height = 0;
    float pixelAspect = 1.0f;
    int numChannels = 0;
    FrameBuffer::DataType dataType = FrameBuffer::USHORT;
    FrameBuffer::Orientation orientation = FrameBuffer::TOPLEFT;
    // Carries the file's attributes and colour tagging; it has no pixels.
    FrameBuffer metadata;
};

} // namespace KelFB
