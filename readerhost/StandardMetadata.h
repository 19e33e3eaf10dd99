#pragma once
// The reader's attributes under the names every OpenImageIO program and file writer knows:
// camera, lens, exposure, time code and frame rate, read through FrameMetadata. Fields the file
// does not set give no name. The OpenImageIO plug-in ari.imageio.so calls it for what it reads;
// `ari convert`'s own writers take the same facts through FrameMetadata.
#include <OpenImageIO/imageio.h>

namespace KelFB {
class FrameBuffer;
}

namespace readerhost {

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb);

} // namespace readerhost
