/*
 * Tells whether an image file is cut short by comparing its real size or last bytes with what its
 * format promises. cutShortReason reads the size, the first 20 and the last 12 bytes into a
 * FileBytes, then hands it to one check per format: DPX by the size its header declares, TIFF by
 * its first directory, PNG and JPEG by their end markers. Only the TIFF check goes back to the
 * open stream. An empty string means that nothing is missing; otherwise the text is the reason.
 */
#include "FileEnding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace ari {
namespace {

struct FileBytes {
    std::uint64_t size = 0;
    std::array<unsigned char, 20> head{};  // enough for a DPX header's file size
    // As long as the longest end marker. It is aligned to the file's end, so a shorter marker is
    // compared with the array's last bytes.
    std::array<unsigned char, 12> tail{};
    std::ifstream stream;
};

bool readAt(std::ifstream& stream, std::uint64_t at, unsigned char* into, std::size_t count)
{
    // An earlier short read leaves the fail bit set, and with it the seek and read would do
    // nothing.
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(at));
    stream.read(reinterpret_cast<char*>(into), static_cast<std::streamsize>(count));
    return static_cast<std::size_t>(stream.gcount()) == count;
}

// Each byte is widened before its shift, since shifting an int by 24 could overflow. The bytes 00
// 00 20 00 are 8192 big-endian and 2,097,152 little-endian.
std::uint32_t u32(const unsigned char* bytes, bool bigEndian)
{
    return bigEndian ? std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 | bytes[3]
                     : std::uint32_t(bytes[3]) << 24 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[1]) << 8 | bytes[0];
}

std::string sizeReason(std::uint64_t size, std::uint64_t needed, const char* what)
{
    return "the file is " + std::to_string(size) + " bytes, " + what + " " + std::to_string(needed);
}

// The DPX header's total file size (offset 16, in the header's byte order).
std::string dpxReason(const FileBytes& file)
{
    const bool bigEndian = file.head[0] == 'S';  // "SDPX"; "XPDS" little-endian
    const std::uint32_t declared = u32(&file.head[16], bigEndian);
    // Any difference counts, so a file longer than its header says is reported too.
    return declared != file.size ? sizeReason(file.size, declared, "its header says") : std::string();
}

unsigned u16(const unsigned char* bytes, bool bigEndian)
{
    return bigEndian ? unsigned(bytes[0]) << 8 | bytes[1] : unsigned(bytes[1]) << 8 | bytes[0];
}

// Bytes of one value of a TIFF field type (0: a type ari never writes).
std::uint64_t tiffTypeSize(unsigned type)
{
    static constexpr std::uint64_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    // With size 0 an unknown type counts as no bytes out of line, so its entry is passed over and
    // not reported.
    return type < std::size(sizes) ? sizes[type] : 0;
}

// The first directory (its offset at bytes 4 to 7; a count, then 12 bytes an entry and the next
// directory's offset) and every value it keeps out of line (libtiff writes them after it) must
// fit in the file. The strips are OpenImageIO's to find short.
std::string tiffReason(FileBytes& file)
{
    const bool bigEndian = file.head[0] == 'M';
    // Kept in 64 bits, so that the sums below cannot wrap even for an offset near 4 GiB.
    const std::uint64_t directory = u32(&file.head[4], bigEndian);
    unsigned char count[2] = {};
    // Also fails when the directory starts past the end of the file.
    if (!readAt(file.stream, directory, count, 2)) return sizeReason(file.size, directory + 2, "its directory ends past");
    const unsigned entries = u16(count, bigEndian);
    // A directory at byte 8 with 10 entries ends at 8 + 2 + 120 + 4 = 134.
    std::uint64_t end = directory + 2 + 12ull * entries + 4;
    if (end > file.size) return sizeReason(file.size, end, "its directory ends at");
    std::vector<unsigned char> table(12ull * entries);
    // Cannot come up short for lack of bytes: the directory was just found to lie within the file.
    readAt(file.stream, directory + 2, table.data(), table.size());
    for (unsigned i = 0; i < entries; ++i) {
        const unsigned char* entry = &table[12ull * i];
        // An entry holds its tag at byte 0, type at 2, value count at 4, and the value or its
        // offset at 8.
        const std::uint64_t bytes = tiffTypeSize(u16(entry + 2, bigEndian)) * u32(entry + 4, bigEndian);
        // Up to 4 bytes sit in the entry itself, and bytes 8 to 11 are then no offset. Three
        // 2-byte values take 6 bytes; at offset 134 they move the end to 140.
        if (bytes > 4) end = std::max(end, u32(entry + 8, bigEndian) + bytes);
    }
    return end > file.size ? sizeReason(file.size, end, "its tags end at") : std::string();
}

std::string endMarkerReason(const FileBytes& file, const unsigned char* marker, std::size_t length, const char* what)
{
    // The size is tested first, so that a short file is never matched against the array's zero
    // padding.
    if (file.size >= length && std::equal(marker, marker + length, file.tail.end() - static_cast<long>(length)))
        return {};
    return std::string("the file does not end with ") + what;
}

} // namespace

std::string cutShortReason(const std::string& path, FileFormat format)
{
    if (format == FileFormat::Exr || format == FileFormat::Ppm) return {};
    FileBytes file;
    // Opened at its end, so that tellg gives the size.
    file.stream.open(path, std::ios::binary | std::ios::ate);
    if (!file.stream) return "it does not open";
    file.size = static_cast<std::uint64_t>(file.stream.tellg());
    // Refuses any file under 20 bytes, so the checks below can rely on a full head and tail.
    if (!readAt(file.stream, 0, file.head.data(), file.head.size())) return sizeReason(file.size, file.head.size(), "a header needs");
    const std::uint64_t tailAt = file.size - std::min<std::uint64_t>(file.size, file.tail.size());
    // The last bytes go to the end of the array: for a file of 100 bytes, bytes 88 to 99 fill all
    // 12.
    readAt(file.stream, tailAt, file.tail.data() + (file.tail.size() - (file.size - tailAt)), file.size - tailAt);
    static constexpr unsigned char iend[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    static constexpr unsigned char eoi[] = {0xff, 0xd9};
    switch (format) {
    case FileFormat::Dpx: return dpxReason(file);
    case FileFormat::Tiff: return tiffReason(file);
    case FileFormat::Png: return endMarkerReason(file, iend, sizeof iend, "its IEND chunk");
    case FileFormat::Jpeg: return endMarkerReason(file, eoi, sizeof eoi, "its end marker");
    default: return {};
    }
}

} // namespace ari
