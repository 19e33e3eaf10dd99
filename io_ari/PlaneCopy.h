#pragma once
// Copies a decoded frame's planes into planes of another pixel step (an interleaved buffer mapped
// as planes), in row bands on several threads.
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Every plane of `from` into the same plane of `to`: same size, type and number of planes (the
// caller made them so), any pixel step on either side. `threads` < 2 copies on this thread.
void copyPlanes(const KelFB::FrameBuffer& from, KelFB::FrameBuffer& to, int threads);

} // namespace ioari
