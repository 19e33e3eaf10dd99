// The technical look's matrix (picture/CameraToRec709.h) from OpenEXR's chromaticities.
#include <OpenEXR/ImfChromaticities.h>

#include "base/ModuleBoundary.h"
#include "picture/CameraToRec709.h"

extern "C" __attribute__((visibility("default"))) int ariCameraToRec709(const float* xy, float* matrix, char* error,
                                                                         std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] {
        const Imf::Chromaticities camera({xy[0], xy[1]}, {xy[2], xy[3]}, {xy[4], xy[5]}, {xy[6], xy[7]});
        const Imf::Chromaticities rec709;  // OpenEXR's default: Rec709 primaries, D65
        // Row vectors: rgb709 = rgbCamera * RGBtoXYZ(camera) * XYZtoRGB(709).
        const Imath::M44f m = Imf::RGBtoXYZ(camera, 1.0f) * Imf::XYZtoRGB(rec709, 1.0f);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column) matrix[3 * row + column] = m[row][column];
    });
}
