#pragma once
// The settings a fuzz input asks for. They come from the last byte of the 4096-byte header, which
// lies in its reserved tail: files written by `ari make` hold 0 there (the defaults), and the
// fuzzer reaches every other combination by mutating one byte without disturbing any field.
#include <cstddef>
#include <cstdint>

namespace fuzz {

struct FuzzSettings {
    int debayerMode = 5;   // 0..5 the decoder's tiers, 6 the reader's "fast" path
    int colorSpace = 5;    // one of the decoder's colour spaces
    bool proxy = false;
    double anamorphFactor = 0.0;  // 0: the file's squeeze becomes the pixel aspect ratio
};

inline FuzzSettings fuzzSettings(const std::uint8_t* data, std::size_t size)
{
    FuzzSettings s;
    if (size < 4096) return s;
    const std::uint8_t b = data[4095];
    static constexpr int debayer[8] = {5, 0, 1, 2, 3, 4, 6, 5};
    static constexpr int colorSpaces[8] = {5, 3, 0, 8, 6, 10, 4, 11};
    s.debayerMode = debayer[b & 7];
    s.colorSpace = colorSpaces[(b >> 3) & 7];
    s.proxy = (b >> 6) & 1;
    s.anamorphFactor = (b >> 7) & 1 ? 2.0 : 0.0;
    return s;
}

} // namespace fuzz
