#pragma once
// What a probe or decode may ask for before it allocates: the file it loads and the three output
// planes it restructures. Both are checked in 64-bit arithmetic, by the probe too, so that a host
// never sizes a frame the decode would refuse.
#include <string>

#include "KelFB/FrameBuffer.h"

namespace ioari {

// Used until the host sets the reader's int setting "maxImageMB".
constexpr int defaultMaxImageMB = 4096;

// Fails the read ("ERROR: ARI: " line and IOException) when three planes of width x height
// samples of `type` need more than maxImageMB MiB.
void checkOutputSize(int width, int height, KelFB::FrameBuffer::DataType type, int maxImageMB);

// checkOutputSize, then restructures `fb` as the planes "R", "G", "B" (orientation TOPLEFT). A host
// that cannot give the memory (std::bad_alloc) sees the read fail like any other refusal.
void restructureOutput(KelFB::FrameBuffer& fb, int width, int height, KelFB::FrameBuffer::DataType type,
                       int maxImageMB);

// The largest file any header can describe: image data of 2^28 16-bit samples at the largest
// 32-bit offset. Nothing past it can be read, so a longer regular file is refused before it is
// opened (the load itself stops where the header's data ends). Files that cannot be examined are
// left to the file stream, which reports them itself.
void checkFileSize(const std::string& filename);

} // namespace ioari
