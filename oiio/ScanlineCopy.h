#pragma once
// Interleaves rows of the reader's planar frame (one plane per channel, linked R -> G -> B, any
// pixel step) into the contiguous scanlines OpenImageIO asks for. Reads the frame only, so any
// number of threads may copy from one frame at once.
#include <cstddef>

namespace KelFB {
class FrameBuffer;
}

namespace arioiio {

// Rows [yBegin, yEnd) and channels [chBegin, chEnd) into `out`, which holds
// (yEnd - yBegin) * width * (chEnd - chBegin) 16-bit samples. The caller checks the ranges.
// `scale` 1 copies the frame's samples as they are; any other turns 16-bit integers (0..1) into
// half floats times `scale`.
void copyScanlines(const KelFB::FrameBuffer& frame, int yBegin, int yEnd, int chBegin, int chEnd, float scale,
                   void* out);

} // namespace arioiio
