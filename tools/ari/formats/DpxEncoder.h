#pragma once
// Encodes RGB as DPX (SMPTE 268M, little-endian) in memory, written here directly: one image
// element, 10-bit samples three to a 32-bit word, 12-bit ones packed as one bit stream, or 16-bit
// ones, with the file, orientation, film and television headers
// holding the frame's name, times, camera, frame rate, shutter angle, time code and colour codes.
#include <cstdint>
#include <string>
#include <vector>

#include "formats/ImageColorTags.h"
#include "formats/ImageFileFacts.h"
#include "picture/FramePixels.h"

namespace ari {

struct DpxFacts {
    ImageFileFacts common;
    DpxColorCodes colorCodes;
    std::optional<float> shutterAngle;
    std::optional<std::string> clipName;
    std::optional<std::string> inputDevice;  // the camera model as the header holds it
    int orientation = 1;  // TIFF's code of how the pixels are stored
    int bits = 10;        // 10, 12 or 16
};

// `review`: display codes that replace the frame's samples, or empty. `finalName`: the name the
// file records. `threads`: 0 for every hardware thread. Throws std::runtime_error.
std::vector<unsigned char> encodeDpx(const FramePixels& pixels, const std::vector<std::uint16_t>& review, const DpxFacts& facts,
                                     const std::string& finalName, int threads);

} // namespace ari
