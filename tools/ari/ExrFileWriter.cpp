/*
 * Writes a frame's interleaved RGB samples to a path as a scanline OpenEXR file. The header comes
 * from makeExrHeader, the options and the stored sample kind pick half or float, and one template
 * then declares the channels, points OpenEXR at the samples and writes the rows. Samples are
 * converted first unless they are half bits that stay half.
 */
#include "ExrFileWriter.h"

#include <Imath/half.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfOutputFile.h>

#include <cstring>
#include <vector>

#include "ExrHeader.h"

namespace ari {
namespace {

// Half samples as they are, 16-bit ones as 0..1.
template <class Out>
std::vector<Out> samplesAs(const FramePixels& pixels)
{
    std::vector<Out> out(pixels.samples.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (pixels.half) {
            half h;
            h.setBits(pixels.samples[i]);
            out[i] = Out(static_cast<float>(h));
        } else {
            // The full 16-bit range maps to 0..1: 65535 becomes 1.0 and 0 stays 0.
            out[i] = Out(static_cast<float>(pixels.samples[i]) * (1.0f / 65535.0f));
        }
    }
    return out;
}

// The channels go into the header before the file is opened, because Imf::OutputFile writes the
// header on construction. The slices only point into `samples`, which must therefore live until
// writePixels returns.
template <class Sample>
void write(Imf::Header& header, const std::vector<Sample>& samples, const FramePixels& pixels, Imf::PixelType type,
           const std::string& path)
{
    const char* names[3] = {"R", "G", "B"};
    for (const char* name : names) header.channels().insert(name, Imf::Channel(type));
    Imf::FrameBuffer frame;
    // Strides are in bytes: for half samples 100 pixels wide, 6 to the next pixel and 600 to the
    // next row.
    const std::size_t xStride = 3 * sizeof(Sample), yStride = xStride * static_cast<std::size_t>(pixels.width);
    for (int c = 0; c < 3; ++c)
        frame.insert(names[c], Imf::Slice(type, reinterpret_cast<char*>(const_cast<Sample*>(samples.data()) + c), xStride, yStride));
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(frame);
    file.writePixels(pixels.height);
}

} // namespace

void writeExrFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::string& path,
                  const OutputOptions& options)
{
    Imf::Header header = makeExrHeader(fb, pixels.width, pixels.height, options);
    if (options.sampleType == "float")
        write(header, samplesAs<float>(pixels), pixels, Imf::FLOAT, path);
    else if (pixels.half)
        write(header, pixels.samples, pixels, Imf::HALF, path);  // the bit patterns are the samples
    else
        write(header, samplesAs<half>(pixels), pixels, Imf::HALF, path);
}

} // namespace ari
