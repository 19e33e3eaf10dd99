#pragma once
// A plain reading of the stored sample layout, one sample at a time, written from the bit-stream
// definition rather than from the decoder's unpacker: the oracle of the unpack fuzzer and of the
// packer's round trip.
#include <cstdint>

namespace referenceunpack {

// Byte i of the image data, or 0 beyond the `readable` bytes.
struct DataBytes {
    const std::uint8_t* data;
    std::uint64_t readable;
    std::uint32_t at(std::uint64_t i) const { return i < readable ? data[i] : 0; }
};

// Sample `column` of `row` of a raster `width` samples wide: for data type 1 one continuous stream
// of 12-bit fields read from the most significant bit of each little-endian 32-bit word down,
// neighbours swapped in pairs; otherwise 16-bit little-endian words, 12 bits of them for type 2.
inline std::uint16_t referenceSample(const DataBytes& bytes, int dataType, int width, int row, int column)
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

} // namespace referenceunpack
