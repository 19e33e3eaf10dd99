#pragma once
// The settings a fuzz input asks for. They come from the last three bytes of the 4096-byte header,
// which lie in its reserved tail: files written by `ari make` hold 0 there (the defaults), and the
// fuzzer reaches every other combination by mutating a byte without disturbing any field.
#include <cstddef>
#include <cstdint>

namespace fuzz {

struct FuzzSettings {
    int debayerMode = 5;   // 0..5 the decoder's tiers, 6 the reader's "fast" path
    int colorSpace = 5;    // one of the decoder's colour spaces
    bool proxy = false;
    double anamorphFactor = 0.0;  // 0: the file's squeeze becomes the pixel aspect ratio
    int threads = 1;
    int sharpness = 0;       // 0: the file's
    int iso = 0;             // 0: the file's
    int downscaleMode = -1;  // -1: chosen from the file; else a decoder mode (0..108) or 1000 (native active)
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
    const std::uint8_t c = data[4094];
    static constexpr int sharpness[8] = {0, 1, 50, 100, 0, 0, 0, 0};
    static constexpr int isos[8] = {0, 50, 160, 800, 3200, 12800, -5, 100000};
    s.threads = 1 + (c & 3);
    s.sharpness = sharpness[(c >> 2) & 7];
    s.iso = isos[(c >> 5) & 7];
    const std::uint8_t m = data[4093];
    if (m != 0) s.downscaleMode = m - 1 <= 108 ? m - 1 : 1000;
    return s;
}

} // namespace fuzz
