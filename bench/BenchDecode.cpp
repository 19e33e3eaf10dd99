/*
 * Fills the same interleaved float Rgb from two kinds of input: a photograph read through
 * OpenImageIO and brought to linear light, or .ari bytes decoded with ArriRaw. decodeOurs picks
 * the sample type and its conversion to float, and decodeInto runs the decoder for either type.
 * Failure is reported by returning false.
 */
#include "BenchDecode.h"

#include <OpenImageIO/imageio.h>

#include "ArriRaw/ArriRaw.h"

namespace bench {
namespace {

// The ArriRaw calls test true on failure, so each || chain stops at the first refusal. The
// settings are filled from the file header first, then the tier and colour space are set over
// them, and the output size is asked for after setup.
template <class Sample, class ToFloat>
bool decodeInto(const std::vector<std::uint8_t>& file, int tier, ToFloat toFloat, Rgb& out)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata)) return false;
    int w = 0, h = 0;
    if (settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(tier)) ||
        settings.setColorSpace(ArriRaw::SceneLinear_CameraNative) || decoder.setNumCpus(0) || decoder.setup(settings) ||
        decoder.getFinalDimensions(int(metadata.arriFileHeader().Image.Width),
                                   int(metadata.arriFileHeader().Image.Height), w, h))
        return false;
    std::vector<std::vector<Sample>> planes(3, std::vector<Sample>(std::size_t(w) * h));
    ArriRaw::RgbImageDataTpl<Sample> image;
    if (image.map(planes[0].data(), planes[1].data(), planes[2].data(), sizeof(Sample) * w, w, h, 0) ||
        decoder.read(image, file.data(), file.size()))
        return false;
    out.width = w;
    out.height = h;
    out.v.resize(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) out.v[i * 3 + c] = toFloat(planes[c][i]);
    return true;
}

} // namespace

bool loadPhoto(const std::string& path, float scale, Rgb& out)
{
    auto in = OIIO::ImageInput::open(path);
    if (!in) return false;
    const OIIO::ImageSpec layout = in->spec_dimensions(0);  // size and channels
    std::vector<float> pixels(std::size_t(layout.width) * layout.height * layout.nchannels);
    if (!in->read_image(0, 0, 0, layout.nchannels, OIIO::TypeDesc::FLOAT, pixels.data())) return false;
    // Clearing the lowest bit drops an odd last column or row: 4001 becomes 4000.
    out.width = layout.width & ~1;
    out.height = layout.height & ~1;
    out.v.resize(std::size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                // Grey with alpha has two channels and also reads channel 0. The row step below
                // stays the uncut layout.width, or an odd-width picture would skew by one pixel
                // per row.
                const int src = layout.nchannels >= 3 ? c : 0;
                out.at(x, y)[c] = scale * srgbDecode(pixels[(std::size_t(y) * layout.width + x) * layout.nchannels + src]);
            }
    return true;
}

bool decodeOurs(const std::vector<std::uint8_t>& file, int tier, bool halfFloat, Rgb& out)
{
    if (halfFloat) return decodeInto<half>(file, tier, [](half v) { return float(v); }, out);
    return decodeInto<std::uint16_t>(file, tier, [](std::uint16_t v) { return v / 65535.0f; }, out);
}

} // namespace bench
