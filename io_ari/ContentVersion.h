#pragma once
// Files newer than the decoder: their content version word is patched down to the decoder's own
// version in the loaded bytes, so that the decoder parses them, and the caller says so.
#include <cstddef>
#include <cstdint>
#include <optional>

namespace ioari {

// When the file's header version is 3 or less and its content version exceeds `decoderVersion`
// (both unsigned), overwrites the content version with `decoderVersion` and returns the file's
// own value. A file too short to hold both words is left alone (the header parse refuses it).
std::optional<std::uint32_t> forceContentVersion(void* bytes, std::size_t size, std::int32_t decoderVersion);

} // namespace ioari
