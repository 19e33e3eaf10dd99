// Loads ari_imagefiles.so (as formats/ImageFileModule.cpp does) for OpenEXR's colour matrices,
// only when the technical look is rendered.
#include "picture/CameraToRec709.h"

#include <stdexcept>

#include "base/ProgramModule.h"

namespace ari {

Rec709Matrix cameraToRec709Matrix(const std::array<float, 8>& xy)
{
    static const LoadedModule<CameraToRec709Function> module(
        [] { return moduleFunctionAs<CameraToRec709Function>(imageFilesModule, cameraToRec709Symbol); });
    Rec709Matrix matrix{};
    char error[1024] = {};
    if (module.functions()(xy.data(), matrix.data(), error, sizeof error) != 0) throw std::runtime_error(error);
    return matrix;
}

} // namespace ari
