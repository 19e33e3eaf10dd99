#pragma once
// Renders interleaved RGB samples through an OpenColorIO config's display and view. OpenColorIO
// lives in the module ari_ocio.so beside ari, loaded on first use (OcioModule.cpp), so
// that conversions without the ACES review never load it.
#include <cstdint>
#include <string>
#include <vector>

#include "picture/FramePixels.h"

namespace ari {

struct OcioView {
    std::string configPath;
    std::string colorSpace;  // the pixels' colour space in the config
    std::string display, view;
    double scale = 1.0;      // applied to the samples before the colour space's transform
};

// Display codes 0..65535, interleaved like `pixels`. Throws std::runtime_error with
// OpenColorIO's message (an unreadable config, a name it does not hold).
std::vector<std::uint16_t> renderOcioView(const OcioView& view, const FramePixels& pixels);

// What crosses into the module.
struct OcioViewRequest {
    const OcioView* view;
    const FramePixels* pixels;
    std::vector<std::uint16_t>* rendered;  // out
};

} // namespace ari
