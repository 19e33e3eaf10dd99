#pragma once
// The decoded frame's three planes interleaved as RGB rows for the file writers, optionally
// turned upright (the frame's orientation applied, so row 0 is the top and column 0 the left).
#include <cstdint>
#include <vector>

#include "picture/SampleStorage.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

struct FramePixels {
    int width = 0;
    int height = 0;
    bool half = false;                   // samples are half-float bit patterns, else 16-bit unsigned
    SampleVector samples;                // width * height * 3, R G B
};

// What one converter keeps from frame to frame, as fresh pages cost more to touch than the
// work done in them: the interleaved pixels and the encoded file.
struct FrameScratch {
    FramePixels pixels;
    std::vector<unsigned char> bytes;
};

// Lays the frame's planes R, G, B (half or 16-bit) over `pixels` (sized width x height, samples
// left as they are) with a pixel step of 3, so that a reader decoding into the frame fills the pixels
// themselves. Throws as FrameBuffer::mapPlanar.
void mapOverPixels(KelFB::FrameBuffer& fb, int width, int height, bool half, FramePixels& pixels);

// Throws std::runtime_error unless the frame has planes "R", "G", "B" (in that order) of one
// size and of type USHORT or HALF.
void checkRgbPlanes(const KelFB::FrameBuffer& fb);

// Fills `out`, keeping its samples' storage when the size is unchanged (FrameScratch). The rows are split in bands over `threads` threads (1 or less: this thread alone). Throws as
// checkRgbPlanes.
void interleavePlanes(const KelFB::FrameBuffer& fb, bool applyOrientation, int threads, FramePixels& out);

// `out` as the frame's RGB rows, turned upright when applyOrientation: when the frame was decoded
// into `out` (mapOverPixels, and the reader kept the mapping) it is only turned, in place; else
// interleaved (interleavePlanes). Throws as checkRgbPlanes.
void layOutPixels(const KelFB::FrameBuffer& fb, bool applyOrientation, int threads, FramePixels& out);

// TIFF's (and Exif's) orientation code of the frame's orientation: 1 top-left, 2 top-right,
// 3 bottom-right, 4 bottom-left.
int tiffOrientation(const KelFB::FrameBuffer& fb);

} // namespace ari
