// The encode-and-store kernels against their scalar reference twin, to the bit: every colour
// space, exposure indices with and without the highlight spline, both input kinds, 16-bit and
// half samples, planar, interleaved and other pixel steps, rows with a tail shorter than a
// vector. Inputs include the values where the encodings change branch, and NaN, infinities,
// denormals and negatives.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "render/OutputEncoding.h"

namespace {

using ArriRaw::render::OutputEncoding;
using ArriRaw::render::OutputPlanes;
using ArriRaw::render::StoreInput;

constexpr int blockWidth = 45, blockHeight = 160, inStride = 49;  // 45: two runs of 16, one of 8 and a tail of 5
constexpr int outX = 2, outY = 1, outWidth = blockWidth + 5, outHeight = blockHeight + 2;

// Three planes of inputs: edge values first, then values spread over the curves' ranges.
std::vector<float> inputs() {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> v = {0.0f,  -0.0f, nan,    inf,    -inf,  1e-38f, 1e-40f, -1e-40f, -0.01f, 1e30f,
                            -1e30f, 0.7f,  0.018f, 1.0f,  65504.0f, 70000.0f, -70000.0f};
    std::mt19937 random(27);
    std::uniform_real_distribution<float> unit(-0.2f, 2.0f), exponent(-40.0f, 20.0f);
    const std::size_t n = std::size_t(3) * inStride * blockHeight;
    while (v.size() < n) {
        v.push_back(unit(random));
        v.push_back(std::exp2(exponent(random)) * (v.size() % 7 == 0 ? -1.0f : 1.0f));
    }
    v.resize(n);
    std::shuffle(v.begin(), v.end(), random);
    return v;
}

struct Layout {
    const char* name;
    int step;
    int channelAt[3];  // offset of each channel's sample within a pixel (planar: -1)
};
constexpr Layout layouts[] = {
    {"planar", 1, {-1, -1, -1}},
    {"RGB", 3, {0, 1, 2}},
    {"BGR", 3, {2, 1, 0}},
    {"RGBA", 4, {0, 1, 2}},
};

// An output buffer of outWidth x outHeight pixels in `layout`, filled with a marker.
template <class T>
struct Output {
    Output(const Layout& layout) {
        const std::size_t rowSamples = std::size_t(outWidth) * layout.step;
        const bool planar = layout.channelAt[0] < 0;
        samples.assign(rowSamples * outHeight * (planar ? 3 : 1), marker());
        planes.pixelStep = layout.step;
        planes.strideBytes = rowSamples * sizeof(T);
        planes.width = outWidth;
        planes.height = outHeight;
        for (int c = 0; c < 3; ++c)
            planes.plane[c] = samples.data() + (planar ? c * rowSamples * outHeight : std::size_t(layout.channelAt[c]));
    }
    static T marker() { return std::bit_cast<T>(std::uint16_t(0xa5a5)); }
    std::vector<std::uint16_t> bits() const {
        std::vector<std::uint16_t> b(samples.size());
        std::memcpy(b.data(), samples.data(), samples.size() * sizeof(T));
        return b;
    }
    std::vector<T> samples;
    OutputPlanes<T> planes;
};

template <class T>
std::vector<std::uint16_t> encodeBlock(const OutputEncoding& encoding, StoreInput input, std::vector<float> values,
                                       const Layout& layout, bool viaMatrixPass = false) {
    float* planes[3];
    for (int c = 0; c < 3; ++c) planes[c] = values.data() + std::size_t(c) * inStride * blockHeight;
    if (viaMatrixPass)
        encoding.applyWorkingMatrix(planes[0], planes[1], planes[2], std::size_t(inStride) * blockHeight);
    Output<T> out(layout);
    encoding.encodeAndStore(input, planes, inStride, outX, outY, blockWidth, blockHeight, out.planes);
    return out.bits();
}

template <class T>
void expectKernelsAgree(int space, int ei) {
    ArriRaw::render::SourceFormat source;
    source.hasColorMatrix = true;
    const float matrix[12] = {1.1f, -0.07f, -0.03f, -2.0f, -0.12f, 1.2f, -0.08f, 1.5f, 0.02f, -0.3f, 1.28f, 0.0f};
    std::copy(matrix, matrix + 12, source.colorMatrix);
    ArriRaw::render::RenderSettings settings;
    settings.colorSpace = space;
    settings.exposureIndex = ei;
    const OutputEncoding fast(source, settings), reference(source, settings, true);
    const std::vector<float> values = inputs();
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(std::string(layout.name) + (std::is_same_v<T, half> ? " half" : " 16-bit"));
        for (StoreInput input : {StoreInput::CameraNative, StoreInput::Working}) {
            SCOPED_TRACE(input == StoreInput::CameraNative ? "camera native" : "working");
            const auto got = encodeBlock<T>(fast, input, values, layout);
            EXPECT_EQ(got, encodeBlock<T>(reference, input, values, layout));
            // Nothing outside the block is written.
            const auto untouched = Output<T>(layout).bits();
            std::size_t changed = 0;
            for (std::size_t i = 0; i < got.size(); ++i) changed += got[i] != untouched[i];
            EXPECT_LE(changed, std::size_t(3) * blockWidth * blockHeight);
            EXPECT_GT(changed, std::size_t(2) * blockWidth * blockHeight);
        }
        // The matrix in the same pass as the encoding gives what a separate matrix pass gives.
        EXPECT_EQ(encodeBlock<T>(fast, StoreInput::CameraNative, values, layout),
                  encodeBlock<T>(fast, StoreInput::Working, values, layout, true));
    }
}

TEST(OutputEncoding, KernelsMatchTheScalarReferenceInEverySpaceAndLayout) {
    for (int space = 0; space <= ArriRaw::lastColorSpace; ++space)
        for (int ei : {800, 1600, 3200}) {
            SCOPED_TRACE("space " + std::to_string(space) + " EI " + std::to_string(ei));
            expectKernelsAgree<std::uint16_t>(space, ei);
            expectKernelsAgree<half>(space, ei);
        }
}

// Streaming stores (planar 16-bit rows wide enough to fill whole 64-byte lines) against the
// reference: rows that start on 64, 32, 16 and 2 bytes, row strides that move the start from
// row to row, the block's first column off the plane's, rows of lengths that end mid-line.
TEST(OutputEncoding, StreamingStoresMatchTheScalarReference) {
    ArriRaw::render::SourceFormat source;
    ArriRaw::render::RenderSettings settings;
    OutputEncoding streaming(source, settings);
    streaming.setStreamingStores(true);
    const OutputEncoding reference(source, settings, true);
    const std::vector<float> values = inputs();
    constexpr int height = 6, stride = 400;
    ASSERT_GE(values.size(), std::size_t(3) * stride * height);
    float* in[3];
    std::vector<float> planes(values.begin(), values.begin() + 3 * stride * height);
    for (int c = 0; c < 3; ++c) in[c] = planes.data() + std::size_t(c) * stride * height;
    for (int shift : {0, 16, 8, 1, 3})          // samples from a 64-byte boundary to the planes' start
        for (int rowSamples : {512, 520, 397})  // 64-byte rows, 16-byte rows, rows that move the start
            for (auto [x, width] : {std::pair{0, 384}, {5, 300}, {24, 77}, {1, 31}}) {
                SCOPED_TRACE("shift " + std::to_string(shift) + " row " + std::to_string(rowSamples) + " x " +
                             std::to_string(x) + " width " + std::to_string(width));
                auto encode = [&](const OutputEncoding& encoding) {
                    const std::size_t plane = std::size_t(rowSamples) * height;
                    std::vector<std::uint16_t> buffer(3 * plane + 64, 0xa5a5);
                    const auto base = reinterpret_cast<std::uintptr_t>(buffer.data());
                    std::uint16_t* start = buffer.data() + (64 - base % 64) / 2 % 32 + shift;
                    OutputPlanes<std::uint16_t> out;
                    for (int c = 0; c < 3; ++c) out.plane[c] = start + c * plane;
                    out.strideBytes = std::size_t(rowSamples) * 2;
                    out.width = rowSamples;
                    out.height = height;
                    encoding.encodeAndStore(StoreInput::CameraNative, in, stride, x, 0, width, height, out);
                    // The buffer from the first plane's start: the same offset in both runs.
                    return std::vector<std::uint16_t>(start, buffer.data() + buffer.size() - 32);
                };
                EXPECT_EQ(encode(streaming), encode(reference));
            }
}

} // namespace
