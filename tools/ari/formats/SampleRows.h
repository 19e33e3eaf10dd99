#pragma once
// One row of the image to write, as the samples a file format stores: 8- or 16-bit codes or
// 32-bit floats, in this machine's byte order. The samples are the review's display codes when
// there are any, else the frame's (16-bit codes, or half floats clamped to 0..1 for integer
// files, as SampleCodes gives them).
#include <cstdint>
#include <vector>

#include "picture/FramePixels.h"

namespace ari {

enum class SampleKind { Uint8, Uint16, Float };

std::size_t sampleBytes(SampleKind kind);

// Writes row `y` (width x 3 samples) to `out`.
void sampleRow(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int y, SampleKind kind, void* out);

} // namespace ari
