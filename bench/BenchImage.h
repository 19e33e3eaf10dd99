// Images the quality and highlight checks pass between our decoder, the peers and the measures.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <vector>

namespace bench {

// The measures leave out this many pixels on every side, where demosaics run out of neighbours.
inline constexpr int measureBorder = 8;
// The frame of the checks' flat fields and ramps: RawTherapee refuses much smaller ones.
inline constexpr int peerFrameWidth = 512, peerFrameHeight = 384;

struct Rgb {
    int width = 0, height = 0;
    std::vector<float> v;  // interleaved, linear, 0..1 of sensor full scale
    float* at(int x, int y) { return &v[(std::size_t(y) * width + x) * 3]; }
    const float* at(int x, int y) const { return &v[(std::size_t(y) * width + x) * 3]; }
};

inline float srgbDecode(float e) { return e <= 0.04045f ? e / 12.92f : std::pow((e + 0.055f) / 1.055f, 2.4f); }
inline float srgbEncode(float l)
{
    l = std::clamp(l, 0.0f, 1.0f);
    return l <= 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

// ALEXA filter: G R on even rows, B G on odd rows.
inline int filterColor(int x, int y) { return (y & 1) == 0 ? ((x & 1) == 0 ? 1 : 0) : ((x & 1) == 0 ? 2 : 1); }

// A 16-bit binary PPM (dcraw_emu's output).
bool readPpm16(const std::filesystem::path& path, Rgb& out);
// An RGB TIFF of 8, 16 or 32-bit float samples (darktable's and RawTherapee's output), scaled to 0..1.
bool readTiffRgb(const std::filesystem::path& path, Rgb& out);

} // namespace bench
