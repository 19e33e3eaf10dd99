// Loads ari_imagefiles.so (as formats/ImageFileModule.cpp does) for OpenEXR's colour matrices,
// only when the technical look is rendered.
#include "picture/CameraToRec709.h"

#include "base/ProgramModule.h"

namespace ari {

Rec709Matrix cameraToRec709Matrix(const std::array<float, 8>& xy)
{
    static const LoadedModule<CameraToRec709Function> module(
        [] { return moduleFunctionAs<CameraToRec709Function>(imageFilesModule, cameraToRec709Symbol); });
    Rec709Matrix matrix{};
    callModule([&](char* error, std::size_t errorSize) { return module.functions()(xy.data(), matrix.data(), error, errorSize); });
    return matrix;
}

} // namespace ari
