#pragma once
// The reader's attributes under the names every OpenImageIO program and file writer knows:
// camera, lens, exposure, time code and frame rate, read through FrameMetadata. Fields the file
// does not set give no name. Both OpenImageIO users of the reader call it: the plug-in
// ari.imageio.so for what it reads and `ari convert` for the TIFF, DPX, PNG and JPEG it writes.
#include <OpenImageIO/imageio.h>

namespace KelFB {
class FrameBuffer;
}

namespace readerhost {

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb);

} // namespace readerhost
