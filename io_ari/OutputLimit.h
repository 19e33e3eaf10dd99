#pragma once
// The cap on the memory a decode may ask the host for: the three output planes, with their rows
// padded as the frame buffer pads them, in 64-bit arithmetic. Checked before anything is
// allocated, by the probe too, so that a host never sizes a frame the decode would refuse.
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Used until the host sets the reader's int setting "maxImageMB".
constexpr int defaultMaxImageMB = 4096;

// Fails the read ("ERROR: ARI: " line and IOException) when three planes of width x height
// samples of `type` need more than maxImageMB MiB.
void checkOutputSize(int width, int height, KelFB::FrameBuffer::DataType type, int maxImageMB);

} // namespace ioari
