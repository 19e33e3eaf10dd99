#pragma once
// Encodes a frame as an OpenEXR file in memory through the OpenEXR library: RGB half (or float)
// scanlines, the header of makeExrHeader, the pixels turned upright (OpenEXR has no
// orientation). Upright half planes at their own scale go to OpenEXR as they are; other frames
// are interleaved (and converted) first. Clip-scaled linear spaces (SceneLinear_WideGamut,
// SceneLinear_CameraNative) are written at scene exposure (readerhost::sceneExposureScale), as
// their tags say.
// Encoded in ari_imagefiles.so (modules/imagefiles/), which ImageFileModule.cpp loads and forwards
// to; a module that does not load throws std::runtime_error with its path.
#include "picture/FramePixels.h"
#include "picture/FileOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// Sizes OpenEXR's global thread pool, which every file's compression shares: the threads of all
// jobs together (0: none, each file is compressed on the thread that writes it).
void setExrThreadPool(int threads);

// Leaves the file in scratch.bytes, compressed on `threads` threads of the pool (0: the calling
// thread). Throws std::runtime_error with OpenEXR's reason when it cannot encode the frame.
void encodeExr(const KelFB::FrameBuffer& fb, const FileOptions& options, int threads, FrameScratch& scratch);

} // namespace ari
