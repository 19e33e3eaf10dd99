#pragma once
// What ari asks of ari_oiio.so, the module that links OpenImageIO (OiioModule.cpp loads it on
// first use): --resize, and each output read back whole for `ari convert --verify`. Its third
// function, OpenImageIO's version, is looked up by VersionReport.cpp.
#include <cstdint>
#include <string>
#include <vector>

#include "picture/FramePixels.h"
#include "picture/ReviewSize.h"

namespace ari {

// Resamples the image for --resize through OpenImageIO: the review codes when there are any (the
// frame's samples are then dropped), else the frame's samples, on `threads` threads (the frame's
// share, threadShare). Throws std::runtime_error.
void resizeImage(FramePixels& pixels, std::vector<std::uint16_t>& review, const ReviewSize& size, int threads);

// Throws std::runtime_error with OpenImageIO's reason when `path` does not open as an image or
// its pixels do not all read; or when the module does not load.
void readBackImage(const std::string& path);

} // namespace ari
