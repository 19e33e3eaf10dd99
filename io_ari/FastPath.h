#pragma once
// The decode's "fast" path: the header's full image area, demosaiced from the stored values
// without the decoder's renderer (see IOari::decode12Packed).
#include <cstddef>

#include "ArriRaw/RawImageMetadata.h"
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Restructures `fb` to the full image area as 16-bit planes "R", "G", "B" (mapped planes of that
// geometry keep their memory and pixel step) and fills the part of them that lies inside the
// stored raster; the rest is zero. An empty
// area, or one with a side above the largest raster side, fails the read before anything is
// restructured; so do planes above maxImageMB MiB. `metadata` holds the file's validated header,
// `bytes` the loaded file, of which only the image data is read.
void decodeFast(KelFB::FrameBuffer& fb, const ArriRaw::RawImageMetadata& metadata, const unsigned char* bytes,
                std::size_t size, int maxImageMB);

} // namespace ioari
