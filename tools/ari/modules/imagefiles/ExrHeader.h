#pragma once
// The OpenEXR header of a converted frame: compression (with the DWA level of "dwaa:LEVEL"),
// the colour tags of readerhost's table (colorInteropID where one is true, chromaticities where
// the image has primaries, their white as the adopted neutral), pixel aspect ratio, the take's time code, frame rate,
// capture date and lens and camera values under the standard names, and every attribute of the
// frame under its own name. The strict ACES container (compression "aces") is uncompressed,
// AP0 and flagged with acesImageContainerFlag, without attributes it does not name; it is refused for any colour space but
// SceneLinear_Aces.
#include <OpenEXR/ImfHeader.h>

#include "formats/ImageFileEntry.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// Throws std::runtime_error when the ACES container is asked for a frame that is not ACES.
Imf::Header makeExrHeader(const KelFB::FrameBuffer& fb, int width, int height, const FileOptions& options);

} // namespace ari
