#pragma once
// What `ari make` asks of a file before writing it: that the decoder the reader is built on takes
// it, so that make never writes a file its own reader refuses. Each refusal is a UsageError
// "the reader would refuse that file: " and the decoder's own message (the value and its limit).
#include <cstdint>
#include <vector>

#include "ArriRawMeta/ArriFileHeaderV3.h"

namespace ari {

// The header alone (raster size, data type and space, offsets), before any sample is made.
void checkReaderTakesHeader(const ArriRawMeta::ArriFileHeaderV3& header);

// The whole file: read, its settings taken from the header, and the decoder set up with them.
void checkReaderTakesFile(const std::vector<std::uint8_t>& file);

} // namespace ari
