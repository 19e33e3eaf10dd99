#pragma once
// Test helpers: synthetic ARRIRAW rasters built in memory with a packer written from the byte
// layout (not from the renderer's unpacker), and planes with padded rows and sentinels.
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "render/RenderJob.h"

namespace rendertest {

using namespace ArriRaw::render;

// Data type 1: one bit stream of 32-bit little-endian words, 12-bit fields from each word's most
// significant bit down; stream position n of a row carries column n ^ 1. Word-padded.
inline std::vector<std::uint8_t> packPacked12(const std::vector<std::uint16_t>& codes, int width) {
    const std::size_t n = codes.size();
    const std::size_t words = (n * 12 + 31) / 32;
    std::vector<std::uint32_t> w(words, 0);
    for (std::size_t g = 0; g < n; ++g) {
        const std::size_t row = g / width, pos = g % width;
        const std::uint16_t v = codes[row * width + (pos ^ 1)];
        for (int k = 0; k < 12; ++k) {
            const std::size_t bit = g * 12 + k;
            if (v >> (11 - k) & 1) w[bit / 32] |= 1u << (31 - bit % 32);
        }
    }
    std::vector<std::uint8_t> bytes(words * 4);
    for (std::size_t i = 0; i < words; ++i)
        for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = std::uint8_t(w[i] >> (8 * b));
    return bytes;
}

inline std::vector<std::uint8_t> packWords(const std::vector<std::uint16_t>& codes) {
    std::vector<std::uint8_t> bytes(codes.size() * 2);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        bytes[2 * i] = std::uint8_t(codes[i]);
        bytes[2 * i + 1] = std::uint8_t(codes[i] >> 8);
    }
    return bytes;
}

struct SyntheticFile {
    std::vector<std::uint8_t> bytes;
    SourceFormat source;
};

// A file holding `codes` (row-major, width x height) after `offset` header bytes.
inline SyntheticFile makeFile(int width, int height, int dataType, const std::vector<std::uint16_t>& codes,
                              std::uint64_t offset = 4096) {
    SyntheticFile f;
    std::vector<std::uint8_t> data = dataType == 1 ? packPacked12(codes, width) : packWords(codes);
    f.bytes.assign(offset, 0xEE);
    f.bytes.insert(f.bytes.end(), data.begin(), data.end());
    SourceFormat& s = f.source;
    s.rasterWidth = width;
    s.rasterHeight = height;
    s.dataType = dataType;
    s.dataOffset = offset;
    s.area = {0, 0, width, height};
    s.blackLevel = dataType == 4 ? 256 : 16;
    s.whiteLevel = dataType == 4 ? 65535 : 4095;
    s.hasColorMatrix = true;  // identity native -> AWG unless a test sets one
    return f;
}

// Colour of raster sample (x, y): 0 R, 1 G, 2 B.
inline int cfaColor(CfaLayout layout, int x, int y) {
    if (((x + y) & 1) == 0) return 1;
    const bool redRow = (y & 1) == 0;
    return (layout == CfaLayout::GreenRedBlueGreen) == redRow ? 0 : 2;
}

// Mosaic of a scene given in stored code units per colour.
inline std::vector<std::uint16_t> mosaicOf(int width, int height, CfaLayout layout,
                                           const std::function<double(int c, int x, int y)>& scene, int maxCode) {
    std::vector<std::uint16_t> codes(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double v = scene(cfaColor(layout, x, y), x, y) + 0.5;
            v = v < 0 ? 0 : v > maxCode ? maxCode : v;
            codes[std::size_t(y) * width + x] = std::uint16_t(v);
        }
    return codes;
}

inline RenderSettings settingsFor(const SourceFormat& s, int colorSpace = 5, int debayer = 5) {
    RenderSettings r;
    r.colorSpace = colorSpace;
    r.debayerMode = debayer;
    r.crop = {0, 0, s.area.width, s.area.height};
    r.outWidth = s.area.width;
    r.outHeight = s.area.height;
    r.numThreads = 1;
    return r;
}

// Planes in one buffer whose rows carry `padSamples` extra samples, everything set to `fill`.
template <class T>
struct Planes {
    Planes(int width, int height, T fill, int padSamples = 0) : w(width), h(height), strideSamples(width + padSamples) {
        storage.assign(std::size_t(strideSamples) * height * 3, fill);
        for (int c = 0; c < 3; ++c) view.plane[c] = storage.data() + std::size_t(c) * strideSamples * height;
        view.strideBytes = std::size_t(strideSamples) * sizeof(T);
        view.width = width;
        view.height = height;
    }
    T at(int c, int x, int y) const {
        return storage[std::size_t(c) * strideSamples * h + std::size_t(y) * strideSamples + x];
    }
    int w, h, strideSamples;
    std::vector<T> storage;
    OutputPlanes<T> view;
};

} // namespace rendertest
