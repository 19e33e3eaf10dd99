#include "formats/ImageFileEntry.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>

#include <algorithm>
#include <cstring>

#include "ExrHeader.h"
#include "KelFB/FrameBuffer.h"
#include "readerhost/ColorTags.h"

namespace ari {
namespace {

// The file in memory: OpenEXR seeks back to fill in its offset table, so writes may land
// anywhere already written.
class MemoryStream : public Imf::OStream {
public:
    explicit MemoryStream(std::vector<unsigned char>& bytes) : Imf::OStream("memory"), bytes_(bytes) {}
    void write(const char c[], int n) override
    {
        const std::size_t end = position_ + static_cast<std::size_t>(n);
        if (end > bytes_.size()) bytes_.resize(end);
        std::memcpy(bytes_.data() + position_, c, static_cast<std::size_t>(n));
        position_ = end;
    }
    uint64_t tellp() override { return position_; }
    void seekp(uint64_t position) override { position_ = static_cast<std::size_t>(position); }

private:
    std::vector<unsigned char>& bytes_;
    std::size_t position_ = 0;
};

// Half samples times `scale`, 16-bit ones as 0..1 times `scale`.
template <class Out>
std::vector<Out> samplesAs(const FramePixels& pixels, float scale)
{
    std::vector<Out> out(pixels.samples.size());
    const float unit = scale / 65535.0f;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (pixels.half) {
            half h;
            h.setBits(pixels.samples[i]);
            out[i] = Out(static_cast<float>(h) * scale);
        } else {
            out[i] = Out(static_cast<float>(pixels.samples[i]) * unit);
        }
    }
    return out;
}

// Where each channel's sample of pixel 0 is, and the steps to the next pixel and row.
struct SampleLayout {
    const char* base[3];  // R, G, B
    std::size_t xStride, yStride;
};

SampleLayout interleavedLayout(const void* samples, std::size_t sampleBytes, int width)
{
    const auto* first = static_cast<const char*>(samples);
    const std::size_t xStride = 3 * sampleBytes;
    return {{first, first + sampleBytes, first + 2 * sampleBytes}, xStride, xStride * static_cast<std::size_t>(width)};
}

// The frame's own planes, 2-byte samples.
SampleLayout planarLayout(const KelFB::FrameBuffer& fb)
{
    const KelFB::FrameBuffer* g = fb.nextPlane();
    const auto base = [](const KelFB::FrameBuffer* plane) { return reinterpret_cast<const char*>(plane->pixels()); };
    return {{base(&fb), base(g), base(g->nextPlane())}, 2, fb.scanlineSize()};
}

// Writes the file into `bytes` (cleared first, its storage kept for the next frame) on `threads`
// of OpenEXR's pool threads.
void encode(Imf::Header& header, const SampleLayout& layout, Imf::PixelType type, int height, int threads,
            std::vector<unsigned char>& bytes)
{
    const char* names[3] = {"R", "G", "B"};
    for (const char* name : names) header.channels().insert(name, Imf::Channel(type));
    Imf::FrameBuffer frame;
    for (int c = 0; c < 3; ++c)
        frame.insert(names[c], Imf::Slice(type, const_cast<char*>(layout.base[c]), layout.xStride,
                                          layout.yStride));
    bytes.clear();
    // Compressed frames are smaller than their samples; one reservation covers nearly all.
    bytes.reserve(static_cast<std::size_t>(height) * layout.yStride / 2 + 65536);
    MemoryStream stream(bytes);
    Imf::OutputFile file(stream, header, threads);
    file.setFrameBuffer(frame);
    file.writePixels(height);
}

// Planes that OpenEXR can take as they are: upright half samples at the scale they are written.
bool planesWrittenAsStored(const KelFB::FrameBuffer& fb, float scale, const FileOptions& options)
{
    return fb.dataType() == KelFB::FrameBuffer::HALF && fb.orientation() == KelFB::FrameBuffer::TOPLEFT &&
           scale == 1.0f && options.sampleType != "float";
}

} // namespace

void setExrThreadPool(int threads) { Imf::setGlobalThreadCount(std::max(threads, 0)); }

void encodeExr(const KelFB::FrameBuffer& fb, const FileOptions& options, int threads, FrameScratch& scratch)
{
    checkRgbPlanes(fb);
    Imf::Header header = makeExrHeader(fb, fb.width(), fb.height(), options);
    // Clip-scaled linear output to the scene exposure its tags describe (mid grey 0.18).
    const float scale = static_cast<float>(readerhost::sceneExposureScale(fb));
    if (planesWrittenAsStored(fb, scale, options))
        return encode(header, planarLayout(fb), Imf::HALF, fb.height(), threads, scratch.bytes);
    FramePixels& pixels = scratch.pixels;
    interleavePlanes(fb, true, threads, pixels);
    if (options.sampleType == "float") {
        const std::vector<float> samples = samplesAs<float>(pixels, scale);
        return encode(header, interleavedLayout(samples.data(), sizeof(float), pixels.width), Imf::FLOAT, pixels.height,
                      threads, scratch.bytes);
    }
    if (pixels.half && scale == 1.0f)  // the bit patterns are the samples
        return encode(header, interleavedLayout(pixels.samples.data(), sizeof(half), pixels.width), Imf::HALF, pixels.height,
                      threads, scratch.bytes);
    const std::vector<half> samples = samplesAs<half>(pixels, scale);
    encode(header, interleavedLayout(samples.data(), sizeof(half), pixels.width), Imf::HALF, pixels.height, threads,
           scratch.bytes);
}

} // namespace ari
