#include "render/Unpack.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace ArriRaw::render {

std::uint64_t rasterByteCount(const SourceFormat& source) noexcept {
    if (source.rasterWidth <= 0 || source.rasterHeight <= 0) return 0;
    const std::uint64_t samples = std::uint64_t(source.rasterWidth) * std::uint64_t(source.rasterHeight);
    switch (source.dataType) {
        case 1: return samples * 12 / 8;  // even width: a whole number of bytes
        case 2:
        case 4: return samples * 2;
        default: return 0;
    }
}

std::uint64_t rasterReadBytes(const SourceFormat& source) noexcept {
    const std::uint64_t bytes = rasterByteCount(source);
    return source.dataType == 1 ? (bytes + 3) / 4 * 4 : bytes;
}

bool rasterFitsFile(const SourceFormat& source, std::size_t fileSize) noexcept {
    const std::uint64_t bytes = rasterByteCount(source);
    return bytes != 0 && source.dataOffset <= fileSize && bytes <= fileSize - source.dataOffset;
}

RowUnpacker::RowUnpacker(const SourceFormat& source, const std::uint8_t* file, std::size_t fileSize) noexcept
    : data_(file + source.dataOffset),
      // A packed stream's last word is used as far as the file has it; zeros are read beyond.
      dataBytes_(std::min<std::uint64_t>(rasterReadBytes(source), fileSize - source.dataOffset)),
      width_(source.rasterWidth),
      dataType_(source.dataType) {}

namespace {

// The eight columns of one 12-byte group (neighbours swapped in pairs by the packing).
inline void unpackGroup(const std::uint8_t* b, std::uint16_t* c) noexcept {
    c[0] = std::uint16_t((b[2] & 15) << 8 | b[1]);
    c[1] = std::uint16_t(b[3] << 4 | b[2] >> 4);
    c[2] = std::uint16_t((b[7] & 15) << 8 | b[6]);
    c[3] = std::uint16_t(b[0] << 4 | b[7] >> 4);
    c[4] = std::uint16_t((b[4] & 15) << 8 | b[11]);
    c[5] = std::uint16_t(b[5] << 4 | b[4] >> 4);
    c[6] = std::uint16_t((b[9] & 15) << 8 | b[8]);
    c[7] = std::uint16_t(b[10] << 4 | b[9] >> 4);
}

} // namespace

void RowUnpacker::unpackPacked12(std::uint64_t first, int count, std::uint16_t* out) const noexcept {
    // Groups of 8 samples in 12 bytes run through the whole raster; a row may start or end
    // inside a group. The raster's last group may be cut short (8 does not divide the sample
    // count): it is read through a zero-padded copy so that no byte past the data is touched.
    const std::uint64_t end = first + std::uint64_t(count);
    const std::uint64_t groupsInData = dataBytes_ / 12;  // complete groups
    std::uint64_t g = first / 8;
    std::uint64_t pos = first;
    std::uint16_t tmp[8];
    while (pos < end) {
        const std::uint64_t groupStart = g * 8;
        const bool whole = pos == groupStart && end - pos >= 8 && g < groupsInData;
        if (whole) {
            // Tight run over every whole group this row holds.
            std::uint64_t lastWhole = std::min<std::uint64_t>(end / 8, groupsInData);
            const std::uint8_t* b = data_ + g * 12;
            std::uint16_t* o = out + (pos - first);
            for (std::uint64_t k = g; k < lastWhole; ++k, b += 12, o += 8) unpackGroup(b, o);
            pos = lastWhole * 8;
            g = lastWhole;
            continue;
        }
        if (g < groupsInData) {
            unpackGroup(data_ + g * 12, tmp);
        } else {
            std::uint8_t padded[12] = {};
            const std::uint64_t at = g * 12;
            std::memcpy(padded, data_ + at, static_cast<std::size_t>(std::min<std::uint64_t>(12, dataBytes_ - at)));
            unpackGroup(padded, tmp);
        }
        const std::uint64_t stop = std::min(end, groupStart + 8);
        for (; pos < stop; ++pos) out[pos - first] = tmp[pos - groupStart];
        ++g;
    }
}

void RowUnpacker::unpack(int row, int x0, int count, std::uint16_t* out) const noexcept {
    const std::uint64_t first = std::uint64_t(row) * std::uint64_t(width_) + std::uint64_t(x0);
    if (dataType_ == 1) {
        unpackPacked12(first, count, out);
        return;
    }
    const std::uint8_t* p = data_ + first * 2;
    const std::uint16_t mask = dataType_ == 2 ? 0x0fff : 0xffff;
    if constexpr (std::endian::native == std::endian::little) {
        // The stored words are the host's own: a block copy, or plain loads and the mask, which
        // the compiler vectorises.
        if (dataType_ == 4) {
            std::memcpy(out, p, static_cast<std::size_t>(count) * 2);
            return;
        }
        for (int i = 0; i < count; ++i) {
            std::uint16_t v;
            std::memcpy(&v, p + 2 * i, 2);
            out[i] = std::uint16_t(v & mask);
        }
    } else {
        for (int i = 0; i < count; ++i) out[i] = std::uint16_t((p[2 * i] | p[2 * i + 1] << 8) & mask);
    }
}

} // namespace ArriRaw::render
