/*
 * Compares the content version word at a fixed offset of the loaded header with the decoder's
 * version and lowers it in place if it is greater; a value is returned only when bytes were
 * changed.
 */
#include "ContentVersion.h"

#include <cstring>

namespace ioari {
namespace {

constexpr std::size_t headerVersionOffset = 12;
constexpr std::size_t contentVersionOffset = 88;
constexpr std::uint32_t lastPatchableHeaderVersion = 3;

std::uint32_t wordAt(const unsigned char* bytes, std::size_t offset)
{
    std::uint32_t word;
    std::memcpy(&word, bytes + offset, sizeof word);  // little-endian host, as the header record
    return word;
}

} // namespace

std::optional<std::uint32_t> forceContentVersion(void* bytes, std::size_t size, std::int32_t decoderVersion)
{
    // 92 bytes are needed, which covers the word at offset 12 too.
    if (size < contentVersionOffset + sizeof(std::uint32_t)) return std::nullopt;
    auto* data = static_cast<unsigned char*>(bytes);
    // A negative decoderVersion turns into a huge unsigned value: -1 becomes 4294967295, and
    // nothing is patched.
    const std::uint32_t decoder = static_cast<std::uint32_t>(decoderVersion);
    if (wordAt(data, headerVersionOffset) > lastPatchableHeaderVersion) return std::nullopt;
    const std::uint32_t fileVersion = wordAt(data, contentVersionOffset);
    if (fileVersion <= decoder) return std::nullopt;
    std::memcpy(data + contentVersionOffset, &decoder, sizeof decoder);
    return fileVersion;
}

} // namespace ioari
