#pragma once
// The float views the demosaic kernels work on: a mosaic tile with its halo, and RGB planes.
#include <cstddef>

#include "ArriRaw/CfaPhase.h"

namespace ArriRaw::render {

// One Channel and one CfaPhase for the whole decoder: the public ones.
using ArriRaw::Blue;
using ArriRaw::CfaPhase;
using ArriRaw::Channel;
using ArriRaw::Green;
using ArriRaw::Red;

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
