#pragma once
// The decoded frame's three planes interleaved as RGB rows for the file writers, optionally
// turned upright (the frame's orientation applied, so row 0 is the top and column 0 the left).
#include <cstdint>
#include <vector>

namespace KelFB {
class FrameBuffer;
}

namespace ari {

struct FramePixels {
    int width = 0;
    int height = 0;
    bool half = false;                   // samples are half-float bit patterns, else 16-bit unsigned
    std::vector<std::uint16_t> samples;  // width * height * 3, R G B
};

// Needs planes "R", "G", "B" (in that order) of one size and of type USHORT or HALF; throws
// std::runtime_error otherwise.
FramePixels interleavePlanes(const KelFB::FrameBuffer& fb, bool applyOrientation);

// TIFF's (and Exif's) orientation code of the frame's orientation: 1 top-left, 2 top-right,
// 3 bottom-right, 4 bottom-left.
int tiffOrientation(const KelFB::FrameBuffer& fb);

} // namespace ari
