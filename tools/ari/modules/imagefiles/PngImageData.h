#pragma once
// PNG's image data as one zlib stream built on several threads: rows filtered (Paeth) and
// deflated in bands of independent raw deflate streams, each ended on a byte boundary with a sync
// flush and the last finished; the zlib header and the Adler-32 of all filtered rows wrap them.
// Any inflater reads the joined blocks as one stream.
#include <cstdint>
#include <vector>

#include "formats/SampleRows.h"
#include "picture/FramePixels.h"

namespace ari {

std::vector<unsigned char> pngImageData(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind,
                                        int level, int threads);

} // namespace ari
