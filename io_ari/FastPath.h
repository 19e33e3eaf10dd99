#pragma once
// The decode's "fast" path: the header's full image area, demosaiced from the stored values
// without the decoder (see IOari::decode12Packed).
#include <cstddef>

#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Restructures `fb` to the full image area as 16-bit planes "R", "G", "B" and fills them. A file
// whose area lies outside its raster, or whose bytes do not hold the raster at ImageDataOffset,
// fails the read before anything is restructured; so do planes above maxImageMB MiB.
void decodeFast(KelFB::FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header, const unsigned char* bytes,
                std::size_t size, int maxImageMB);

} // namespace ioari
