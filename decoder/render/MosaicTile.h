#pragma once
// The float views the demosaic kernels work on: a mosaic tile with its halo, and RGB planes.
#include <cstddef>

namespace ArriRaw::render {

enum Channel { Red = 0, Green = 1, Blue = 2 };

// Bayer phase of a buffer: green where (x + y) & 1 == greenParity; the other samples of a row
// are red or blue, by the row's parity.
struct CfaPhase {
    int greenParity = 0;
    int rowColor[2] = {Red, Blue};

    bool isGreen(int x, int y) const noexcept { return ((x + y) & 1) == greenParity; }
    int colorAt(int x, int y) const noexcept { return isGreen(x, y) ? Green : rowColor[y & 1]; }
    // Phase of the same pattern seen from (dx, dy).
    CfaPhase shifted(int dx, int dy) const noexcept {
        CfaPhase p;
        p.greenParity = (greenParity + dx + dy) & 1;
        p.rowColor[0] = rowColor[dy & 1];
        p.rowColor[1] = rowColor[(dy + 1) & 1];
        return p;
    }
};

struct MosaicView {
    const float* data = nullptr;
    std::ptrdiff_t stride = 0;  // in floats
    int width = 0, height = 0;
    CfaPhase cfa;
    const float* row(int y) const noexcept { return data + y * stride; }
};

struct RgbView {
    float* plane[3] = {nullptr, nullptr, nullptr};
    std::ptrdiff_t stride = 0;  // in floats
    int width = 0, height = 0;
    float* row(int c, int y) const noexcept { return plane[c] + y * stride; }
};

} // namespace ArriRaw::render
