#pragma once
// Reads an OpenEXR image of scene-linear camera-native RGB (0.18 is mid grey) for `ari make`, in
// ari_imagefiles.so (modules/imagefiles/), which ImageFileModule.cpp loads and forwards to.
#include <string>

#include "writer/ArriFileWriter.h"

namespace ari {

// The image's data window, R, G and B; alpha is ignored. Throws std::runtime_error naming the
// file when it cannot be read.
ArriRaw::LinearRgbImage readLinearImage(const std::string& path);

} // namespace ari
