// Packing of sensor codes into the file's image data. The 12-bit form is written as the format
// defines it, a bit stream rather than a byte recipe: every row's fields go out most significant
// bit first into 32-bit little-endian words, neighbours swapped in pairs (stream position n holds
// column n XOR 1), rows following each other without padding. The stream ends on a whole word.
#include <stdexcept>
#include <string>

#include "writer/ArriFileWriter.h"

namespace ArriRaw {
namespace {

void checkCodes(const MosaicImage& mosaic, unsigned maxCode) {
    if (mosaic.width <= 0 || mosaic.height <= 0 || mosaic.width % 2 ||
        mosaic.codes.size() != static_cast<std::size_t>(mosaic.width) * mosaic.height)
        throw std::invalid_argument("mosaic must be a non-empty raster of even width with width * height codes");
    for (std::uint16_t c : mosaic.codes)
        if (c > maxCode)
            throw std::invalid_argument("sensor code " + std::to_string(c) + " exceeds " + std::to_string(maxCode));
}

class WordStreamWriter {
public:
    explicit WordStreamWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void put12(std::uint32_t field) {
        acc_ = (acc_ << 12) | field;
        bits_ += 12;
        if (bits_ >= 32) {
            bits_ -= 32;
            emit(static_cast<std::uint32_t>(acc_ >> bits_));
            acc_ &= (std::uint64_t{1} << bits_) - 1;
        }
    }
    void finish() {
        if (bits_ > 0) emit(static_cast<std::uint32_t>(acc_ << (32 - bits_)));
        bits_ = 0;
        acc_ = 0;
    }

private:
    void emit(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
    }
    std::vector<std::uint8_t>& out_;
    std::uint64_t acc_ = 0;
    int bits_ = 0;
};

std::vector<std::uint8_t> pack12(const MosaicImage& m) {
    std::vector<std::uint8_t> out;
    out.reserve(m.codes.size() * 3 / 2 + 4);
    WordStreamWriter stream(out);
    for (int y = 0; y < m.height; ++y)
        for (int n = 0; n < m.width; ++n) stream.put12(m.at(n ^ 1, y));
    stream.finish();
    return out;
}

std::vector<std::uint8_t> pack16(const MosaicImage& m) {
    std::vector<std::uint8_t> out;
    out.reserve(m.codes.size() * 2);
    for (std::uint16_t c : m.codes) {
        out.push_back(static_cast<std::uint8_t>(c & 0xFF));
        out.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    return out;
}

} // namespace

std::vector<std::uint8_t> packMosaic(const MosaicImage& mosaic, int dataType) {
    switch (dataType) {
    case 1: checkCodes(mosaic, 4095); return pack12(mosaic);
    case 2: checkCodes(mosaic, 4095); return pack16(mosaic);
    case 4: checkCodes(mosaic, 65535); return pack16(mosaic);
    default: throw std::invalid_argument("data type " + std::to_string(dataType) + " is not 1, 2 or 4");
    }
}

} // namespace ArriRaw
