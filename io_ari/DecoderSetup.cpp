#include "DecoderSetup.h"

#include <array>
#include <utility>

#include "ReadFailure.h"

namespace ioari {
namespace {

constexpr std::array<std::pair<std::uint32_t, int>, 12> nativeModes = {{
    {1920, 11}, {2578, 3}, {2592, 9}, {2868, 2}, {2880, 1}, {3168, 7},
    {3200, 10}, {3414, 0}, {3424, 8}, {4320, 6}, {5120, 5}, {6560, 4},
}};

} // namespace

std::optional<int> nativeDownscaleMode(std::uint32_t activeWidth)
{
    for (const auto& [width, mode] : nativeModes)
        if (width == activeWidth) return mode;
    return std::nullopt;
}

int fileStreamType(int ioMethod) { return ioMethod == 0 ? 0 : ioMethod - 1; }

FinalImage setUpDecoder(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::ArriRawDecoderSettings& settings,
                        const ArriRawMeta::ArriFileHeaderV3& header, const KelFB::IOari::Settings& reader,
                        KelFB::FrameBuffer* frame)
{
    FinalImage image;
    settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(reader.sdkDebayerMode));
    settings.setColorSpace(static_cast<ArriRaw::ColorSpace>(reader.colorSpace));
    if (reader.downScaleMode <= lastPassedDownscaleMode)
        settings.setDownscaleMode(static_cast<ArriRaw::DownscaleMode>(reader.downScaleMode));
    else if (const auto native = nativeDownscaleMode(header.Image.ActiveImage.Width))
        settings.setDownscaleMode(static_cast<ArriRaw::DownscaleMode>(*native));

    if (reader.anamorphFactor == 0.0) {
        // The file's squeeze becomes the pixel aspect ratio; the decoder keeps the pixels square.
        image.pixelAspectRatio = static_cast<float>(settings.getAnamorphFactor());
        if (frame) frame->setPixelAspectRatio(image.pixelAspectRatio);
        settings.setAnamorphFactor(1.0);
    } else {
        settings.setAnamorphFactor(reader.anamorphFactor);
        image.pixelAspectRatio = 1.0f;
        if (frame) frame->setPixelAspectRatio(image.pixelAspectRatio);
    }
    if (reader.sharpness > 0) settings.setSharpness(reader.sharpness);
    if (reader.proxyFactor > 0) {
        settings.setProxyMode(true);
        if (reader.proxyFactor > 1) settings.setProxyFactor(reader.proxyFactor);
    }
    if (reader.iso != 0) settings.setISO(reader.iso);

    // A frame the decoder could not render is refused here, with the message the render would
    // give, so that the probe refuses exactly what the decode refuses.
    if (const auto status = decoder.setup(settings); status.isError()) failRead("", status);
    const auto status = decoder.getFinalDimensions(static_cast<int>(header.Image.Width),
                                                   static_cast<int>(header.Image.Height), image.width, image.height);
    // Nothing can be delivered at a size of zero; say why rather than report an empty image.
    if (image.width <= 0 || image.height <= 0) failRead("final dimensions: ", status);
    return image;
}

} // namespace ioari
