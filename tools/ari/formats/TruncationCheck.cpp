#include "formats/TruncationCheck.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace ari {
namespace {

// A file read at any offset through one block kept in memory: the structure walks below read a
// few bytes at a time, mostly one after the other.
class FileBytes {
public:
    explicit FileBytes(const std::string& path) : stream_(path, std::ios::binary | std::ios::ate)
    {
        if (stream_) size_ = static_cast<std::uint64_t>(stream_.tellg());
    }
    bool opened() const { return static_cast<bool>(stream_); }
    std::uint64_t size() const { return size_; }

    // True when all `count` bytes from `at` are in the file.
    bool read(std::uint64_t at, unsigned char* into, std::size_t count)
    {
        if (at > size_ || count > size_ - at) return false;
        for (std::size_t done = 0; done < count;) {
            if (!load(at + done)) return false;
            const std::size_t offset = static_cast<std::size_t>(at + done - blockAt_);
            const std::size_t n = std::min(count - done, block_.size() - offset);
            std::copy_n(block_.begin() + static_cast<long>(offset), n, into + done);
            done += n;
        }
        return true;
    }
    // The byte at `at`; -1 past the end.
    int byte(std::uint64_t at)
    {
        if (at >= size_ || !load(at)) return -1;
        return block_[static_cast<std::size_t>(at - blockAt_)];
    }

private:
    static constexpr std::size_t blockSize = 1 << 16;
    bool load(std::uint64_t at)
    {
        if (at >= blockAt_ && at < blockAt_ + block_.size()) return true;
        blockAt_ = at - at % blockSize;
        block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(blockSize, size_ - blockAt_)));
        stream_.clear();
        stream_.seekg(static_cast<std::streamoff>(blockAt_));
        stream_.read(reinterpret_cast<char*>(block_.data()), static_cast<std::streamsize>(block_.size()));
        if (static_cast<std::size_t>(stream_.gcount()) == block_.size()) return true;
        block_.clear();
        return false;
    }

    std::ifstream stream_;
    std::uint64_t size_ = 0;
    std::uint64_t blockAt_ = 0;
    std::vector<unsigned char> block_;
};

std::uint64_t unsignedAt(const unsigned char* bytes, int count, bool bigEndian)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes[bigEndian ? i : count - 1 - i];
    return value;
}

// a + b * c, held at the largest value instead of wrapping: an end past any file.
std::uint64_t endAt(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    if (c != 0 && b > (most - a) / c) return most;
    return a + b * c;
}

std::string sizeReason(std::uint64_t size, std::uint64_t needed, const char* what)
{
    return "the file is " + std::to_string(size) + " bytes, " + what + " " + std::to_string(needed);
}

std::string endsBefore(std::uint64_t size, const char* what)
{
    return "the file is " + std::to_string(size) + " bytes and ends before " + what;
}

// The DPX header's total file size (offset 16, in the header's byte order): a file shorter than
// that is cut. Some writers (ImageMagick) declare less than they write; a longer file is whole.
std::string dpxReason(FileBytes& file, const unsigned char* head)
{
    const bool bigEndian = head[0] == 'S';  // "SDPX"; "XPDS" little-endian
    const std::uint64_t declared = unsignedAt(&head[16], 4, bigEndian);
    return declared > file.size() ? sizeReason(file.size(), declared, "its header says") : std::string();
}

// Bytes of one value of a TIFF field type (0: an unknown type, nothing out of line).
std::uint64_t tiffTypeSize(unsigned type)
{
    static constexpr std::uint64_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4, 0, 0, 8, 8, 8};
    return type < std::size(sizes) ? sizes[type] : 0;
}

// The first directory and every value it keeps out of line (libtiff writes them after it) must
// fit in the file. Classic TIFF: the directory's offset at bytes 4 to 7, a 2-byte count, 12 bytes
// an entry, a 4-byte next offset. BigTIFF (version 43): an 8-byte offset at 8, an 8-byte count,
// 20 bytes an entry, an 8-byte next offset. The strips are OpenImageIO's to find short.
std::string tiffReason(FileBytes& file, const unsigned char* head)
{
    const bool bigEndian = head[0] == 'M';
    const bool big = unsignedAt(&head[2], 2, bigEndian) == 43;
    const int offsetBytes = big ? 8 : 4, countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12;
    const std::uint64_t directory = unsignedAt(&head[big ? 8 : 4], offsetBytes, bigEndian);
    unsigned char count[8] = {};
    if (!file.read(directory, count, static_cast<std::size_t>(countBytes)))
        return sizeReason(file.size(), endAt(directory, 1, static_cast<std::uint64_t>(countBytes)), "its directory ends past");
    const std::uint64_t entries = unsignedAt(count, countBytes, bigEndian);
    const std::uint64_t first = directory + static_cast<std::uint64_t>(countBytes);
    std::uint64_t end = endAt(endAt(first, entries, static_cast<std::uint64_t>(entryBytes)), 1, static_cast<std::uint64_t>(offsetBytes));
    if (end > file.size()) return sizeReason(file.size(), end, "its directory ends at");
    for (std::uint64_t i = 0; i < entries; ++i) {
        unsigned char entry[20];
        file.read(first + i * static_cast<std::uint64_t>(entryBytes), entry, static_cast<std::size_t>(entryBytes));
        const std::uint64_t values = unsignedAt(entry + 4, countBytes == 8 ? 8 : 4, bigEndian);
        const std::uint64_t bytes = endAt(0, tiffTypeSize(static_cast<unsigned>(unsignedAt(entry + 2, 2, bigEndian))), values);
        const unsigned char* offset = entry + 4 + (big ? 8 : 4);
        if (bytes > static_cast<std::uint64_t>(offsetBytes)) end = std::max(end, endAt(unsignedAt(offset, offsetBytes, bigEndian), 1, bytes));
    }
    return end > file.size() ? sizeReason(file.size(), end, "its tags end at") : std::string();
}

// PNG chunks one after the other from byte 8 (length, type, data, CRC) up to IEND; what follows
// IEND is not the image's and is left alone.
std::string pngReason(FileBytes& file)
{
    for (std::uint64_t at = 8;;) {
        unsigned char header[8];
        if (!file.read(at, header, sizeof header)) return endsBefore(file.size(), "its IEND chunk");
        const std::uint64_t end = at + 12 + unsignedAt(header, 4, true);
        if (end > file.size()) return sizeReason(file.size(), end, "a chunk ends at");
        if (std::equal(header + 4, header + 8, "IEND")) return {};
        at = end;
    }
}

// JPEG markers from the start: segments by their lengths, the entropy-coded data after each SOS
// up to the next marker (0xFF followed by neither 0 nor a restart marker), until EOI. What
// follows EOI (a trailer some cameras and editors append) is left alone. A marker that is not one
// is the reader's to refuse.
std::string jpegReason(FileBytes& file)
{
    for (std::uint64_t at = 2;;) {
        if (file.byte(at) < 0) return endsBefore(file.size(), "its end marker");
        if (file.byte(at) != 0xff) return {};
        while (file.byte(at) == 0xff) ++at;  // fill bytes
        const int marker = file.byte(at++);
        if (marker < 0) return endsBefore(file.size(), "its end marker");
        if (marker == 0xd9) return {};
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd8)) continue;  // no length
        unsigned char length[2];
        if (!file.read(at, length, 2)) return endsBefore(file.size(), "its end marker");
        const std::uint64_t end = at + unsignedAt(length, 2, true);
        if (end > file.size()) return sizeReason(file.size(), end, "a segment ends at");
        at = end;
        if (marker != 0xda) continue;
        for (;;) {
            const int b = file.byte(at);
            if (b < 0) return endsBefore(file.size(), "its end marker");
            if (b != 0xff) {
                ++at;
                continue;
            }
            const int next = file.byte(at + 1);
            if (next < 0) return endsBefore(file.size(), "its end marker");
            if (next != 0 && !(next >= 0xd0 && next <= 0xd7)) break;
            at += 2;
        }
    }
}

} // namespace

std::string cutShortReason(const std::string& path, FileFormat format)
{
    if (format == FileFormat::Exr || format == FileFormat::Ppm) return {};
    FileBytes file(path);
    if (!file.opened()) return "it does not open";
    std::array<unsigned char, 20> head{};  // enough for a DPX header's file size, a BigTIFF header
    if (!file.read(0, head.data(), head.size())) return sizeReason(file.size(), head.size(), "a header needs");
    static constexpr unsigned char pngSignature[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    switch (format) {
    case FileFormat::Dpx: return dpxReason(file, head.data());
    case FileFormat::Tiff: return tiffReason(file, head.data());
    case FileFormat::Png: return std::equal(std::begin(pngSignature), std::end(pngSignature), head.begin()) ? pngReason(file) : std::string();
    case FileFormat::Jpeg: return head[0] == 0xff && head[1] == 0xd8 ? jpegReason(file) : std::string();
    default: return {};
    }
}

} // namespace ari
