#include "render/Unpack.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "render/CpuDispatch.h"

namespace ArriRaw::render {

std::uint64_t rasterByteCount(const SourceFormat& source) noexcept {
    if (source.rasterWidth <= 0 || source.rasterHeight <= 0) return 0;
    const std::uint64_t samples = std::uint64_t(source.rasterWidth) * std::uint64_t(source.rasterHeight);
    switch (source.dataType) {
        case 1: return (samples * 12 / 8 + 3) / 4 * 4;  // whole words (see the header)
        case 2:
        case 4: return samples * 2;
        default: return 0;
    }
}

bool rasterFitsFile(const SourceFormat& source, std::size_t fileSize) noexcept {
    const std::uint64_t bytes = rasterByteCount(source);
    return bytes != 0 && source.dataOffset <= fileSize && bytes <= fileSize - source.dataOffset;
}

RowUnpacker::RowUnpacker(const SourceFormat& source, const std::uint8_t* file, std::size_t fileSize) noexcept
    : data_(file + source.dataOffset),
      // rasterFitsFile holds, so this is the raster's count; the bound keeps any other caller
      // inside the file (zeros are read beyond it).
      dataBytes_(std::min<std::uint64_t>(rasterByteCount(source), fileSize - source.dataOffset)),
      width_(source.rasterWidth),
      dataType_(source.dataType),
      avx2_(cpuHasAvx2()) {}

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

#if defined(__x86_64__) && defined(__GNUC__)
// Two groups at a time by byte shuffles: each column's two bytes are gathered into one 16-bit
// word, low byte first; even columns keep its low 12 bits, odd ones drop its low 4. The same
// columns as unpackGroup. Reads 16 bytes at each group, so the caller keeps 4 bytes of data
// past the last group.
ARRIRAW_TARGET_AVX2 void unpackGroupPairsAvx2(const std::uint8_t* b, std::uint16_t* c, std::uint64_t pairs) noexcept {
    const __m256i gather = _mm256_setr_epi8(1, 2, 2, 3, 6, 7, 7, 0, 11, 4, 4, 5, 8, 9, 9, 10,  //
                                            1, 2, 2, 3, 6, 7, 7, 0, 11, 4, 4, 5, 8, 9, 9, 10);
    const __m256i low12 = _mm256_set1_epi16(0x0fff);
    for (std::uint64_t k = 0; k < pairs; ++k, b += 24, c += 16) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 12));
        const __m256i words = _mm256_shuffle_epi8(_mm256_set_m128i(second, first), gather);
        const __m256i columns = _mm256_blend_epi16(words, _mm256_srli_epi16(words, 4), 0xaa);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(c), _mm256_and_si256(columns, low12));
    }
}
#endif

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
            std::uint64_t k = g;
#if defined(__x86_64__) && defined(__GNUC__)
            // Pairs whose 16-byte reads end before the last complete group does.
            const std::uint64_t pairEnd = std::min(lastWhole, groupsInData - 1);
            if (avx2_ && pairEnd > k + 1) {
                const std::uint64_t pairs = (pairEnd - k) / 2;
                unpackGroupPairsAvx2(b, o, pairs);
                k += 2 * pairs;
                b += 24 * pairs;
                o += 16 * pairs;
            }
#endif
            for (; k < lastWhole; ++k, b += 12, o += 8) unpackGroup(b, o);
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
