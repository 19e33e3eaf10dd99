// The renderer's row unpacker against a plain reading of the stored sample layout, on arbitrary
// rasters: any row, any column range, every data type, a raster that ends anywhere inside a
// 12-byte group or 32-bit word. The first five bytes choose the layout; the rest is the data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "render/Unpack.h"

namespace {

constexpr std::size_t layoutBytes = 5;

// Byte i of the image data, or 0 beyond what the unpacker may read.
struct DataBytes {
    const std::uint8_t* data;
    std::uint64_t readable;
    std::uint32_t at(std::uint64_t i) const { return i < readable ? data[i] : 0; }
};

// Sample `column` of `row` as the layout defines it: one continuous stream of 12-bit fields read
// from the most significant bit of each little-endian 32-bit word down, neighbours swapped in
// pairs; or 16-bit little-endian words, 12 bits of them for data type 2.
std::uint16_t referenceSample(const DataBytes& bytes, int dataType, int width, int row, int column)
{
    const std::uint64_t index = std::uint64_t(row) * std::uint64_t(width) + std::uint64_t(column);
    if (dataType != 1) {
        const std::uint32_t word = bytes.at(index * 2) | bytes.at(index * 2 + 1) << 8;
        return static_cast<std::uint16_t>(dataType == 2 ? word & 0xFFF : word);
    }
    const std::uint64_t position = std::uint64_t(row) * std::uint64_t(width) + (std::uint64_t(column) ^ 1);
    std::uint32_t value = 0;
    for (std::uint64_t bit = position * 12; bit < position * 12 + 12; ++bit) {
        const std::uint64_t word = bit / 32;
        const std::uint32_t wordValue = bytes.at(word * 4) | bytes.at(word * 4 + 1) << 8 | bytes.at(word * 4 + 2) << 16 |
                                        bytes.at(word * 4 + 3) << 24;
        value = value << 1 | ((wordValue >> (31 - bit % 32)) & 1);
    }
    return static_cast<std::uint16_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < layoutBytes) return 0;
    using ArriRaw::render::SourceFormat;
    SourceFormat source;
    static constexpr int dataTypes[3] = {1, 2, 4};
    source.dataType = dataTypes[data[0] % 3];
    source.rasterWidth = 2 + 2 * ((data[1] | data[2] << 8) % 1024);
    source.dataOffset = layoutBytes;
    const std::uint64_t rowBytes = source.dataType == 1 ? std::uint64_t(source.rasterWidth) * 3 / 2
                                                        : std::uint64_t(source.rasterWidth) * 2;
    source.rasterHeight = static_cast<int>(std::min<std::uint64_t>((size - layoutBytes) / rowBytes, 4096));
    if (source.rasterHeight < 1 || !ArriRaw::render::rasterFitsFile(source, size)) return 0;

    const ArriRaw::render::RowUnpacker unpacker(source, data, size);
    // The unpacker may read the bytes that complete the last 32-bit word, when the file has them.
    const std::uint64_t exact = ArriRaw::render::rasterByteCount(source);
    const std::uint64_t readable = source.dataType == 1 ? std::min<std::uint64_t>((exact + 3) / 4 * 4, size - layoutBytes)
                                                        : exact;
    const DataBytes bytes{data + layoutBytes, readable};
    const int x0 = data[3] % source.rasterWidth;
    const int count = 1 + data[4] % (source.rasterWidth - x0);
    std::vector<std::uint16_t> row(static_cast<std::size_t>(source.rasterWidth));
    for (int y = 0; y < source.rasterHeight; ++y) {
        for (const auto& [first, n] : {std::pair{0, source.rasterWidth}, std::pair{x0, count}}) {
            unpacker.unpack(y, first, n, row.data());
            for (int i = 0; i < n; ++i)
                if (row[static_cast<std::size_t>(i)] != referenceSample(bytes, source.dataType, source.rasterWidth, y, first + i)) {
                    std::fprintf(stderr, "unpack fuzzer: type %d width %d row %d column %d: %u, expected %u\n",
                                 source.dataType, source.rasterWidth, y, first + i, row[static_cast<std::size_t>(i)],
                                 referenceSample(bytes, source.dataType, source.rasterWidth, y, first + i));
                    std::abort();
                }
        }
    }
    return 0;
}
