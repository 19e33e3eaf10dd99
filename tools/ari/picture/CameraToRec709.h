#pragma once
// The technical look's matrix from the frame's primaries to Rec.709's, as OpenEXR computes it
// (RGBtoXYZ of the camera's times XYZtoRGB of Rec.709, D65). OpenEXR lives in ari_imagefiles.so,
// which CameraToRec709.cpp loads on first use and which exports the entry point below.
#include <array>
#include <cstddef>

namespace ari {

// Row vectors, row-major: rec709 = rgb * m, m[3 * row + column].
using Rec709Matrix = std::array<float, 9>;

// `xy`: red, green, blue and white x, y. Throws std::runtime_error with OpenEXR's reason when the
// primaries make no matrix, or when the module does not load.
Rec709Matrix cameraToRec709Matrix(const std::array<float, 8>& xy);

// In the module: returns 0, or 1 with the reason in `error` (errorsAsText).
using CameraToRec709Function = int (*)(const float* xy, float* matrix, char* error, std::size_t errorSize);
inline constexpr const char* cameraToRec709Symbol = "ariCameraToRec709";

} // namespace ari
