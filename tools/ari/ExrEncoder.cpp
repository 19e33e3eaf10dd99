#include "ExrEncoder.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfOutputFile.h>

#include <algorithm>
#include <cstring>

#include "ColorTags.h"
#include "ExrHeader.h"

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

template <class Sample>
std::vector<unsigned char> encode(Imf::Header& header, const std::vector<Sample>& samples, const FramePixels& pixels,
                                  Imf::PixelType type)
{
    const char* names[3] = {"R", "G", "B"};
    for (const char* name : names) header.channels().insert(name, Imf::Channel(type));
    Imf::FrameBuffer frame;
    const std::size_t xStride = 3 * sizeof(Sample), yStride = xStride * static_cast<std::size_t>(pixels.width);
    for (int c = 0; c < 3; ++c)
        frame.insert(names[c], Imf::Slice(type, reinterpret_cast<char*>(const_cast<Sample*>(samples.data()) + c), xStride, yStride));
    std::vector<unsigned char> bytes;
    // Compressed frames are smaller than their samples; one reservation covers nearly all.
    bytes.reserve(samples.size() * sizeof(Sample) / 2 + 65536);
    MemoryStream stream(bytes);
    {
        Imf::OutputFile file(stream, header);
        file.setFrameBuffer(frame);
        file.writePixels(pixels.height);
    }
    return bytes;
}

} // namespace

std::vector<unsigned char> encodeExr(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const OutputOptions& options)
{
    Imf::Header header = makeExrHeader(fb, pixels.width, pixels.height, options);
    // Clip-scaled linear output to the scene exposure its tags describe (mid grey 0.18).
    const float scale = static_cast<float>(readerhost::sceneExposureScale(fb));
    if (options.sampleType == "float") return encode(header, samplesAs<float>(pixels, scale), pixels, Imf::FLOAT);
    if (pixels.half && scale == 1.0f) return encode(header, pixels.samples, pixels, Imf::HALF);  // the bit patterns are the samples
    return encode(header, samplesAs<half>(pixels, scale), pixels, Imf::HALF);
}

} // namespace ari
