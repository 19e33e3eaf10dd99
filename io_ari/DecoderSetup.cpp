#include "DecoderSetup.h"

#include "ReadFailure.h"

namespace ioari {
namespace {

// A value the decoder refuses leaves the one setFromFileHeader chose: the reader's settings are
// range-checked when they are set, and what can still be refused here (a down-scale mode made
// for another active width) falls back to the file's on purpose. Only the set-up is examined.
void orKeepFileValue(const ArriRaw::ErrorValue&) {}

} // namespace

int fileStreamType(int ioMethod) { return ioMethod == 0 ? 0 : ioMethod - 1; }

FinalImage setUpDecoder(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::ArriRawDecoderSettings& settings,
                        const ArriRawMeta::ArriFileHeaderV3& header, const KelFB::IOari::Settings& reader,
                        KelFB::FrameBuffer* frame)
{
    FinalImage image;
    orKeepFileValue(settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(reader.sdkDebayerMode)));
    orKeepFileValue(settings.setColorSpace(static_cast<ArriRaw::ColorSpace>(reader.colorSpace)));
    // Above the passed modes the file's native mode stays, as setFromFileHeader chose it.
    if (reader.downScaleMode <= lastPassedDownscaleMode)
        orKeepFileValue(settings.setDownscaleMode(static_cast<ArriRaw::DownscaleMode>(reader.downScaleMode)));

    if (reader.anamorphFactor == 0.0) {
        // The file's squeeze becomes the pixel aspect ratio; the decoder keeps the pixels square.
        image.pixelAspectRatio = static_cast<float>(settings.getAnamorphFactor());
        if (frame) frame->setPixelAspectRatio(image.pixelAspectRatio);
        orKeepFileValue(settings.setAnamorphFactor(1.0));
    } else {
        orKeepFileValue(settings.setAnamorphFactor(reader.anamorphFactor));
        image.pixelAspectRatio = 1.0f;
        if (frame) frame->setPixelAspectRatio(image.pixelAspectRatio);
    }
    if (reader.sharpness > 0) orKeepFileValue(settings.setSharpness(reader.sharpness));
    if (reader.proxyFactor > 0) {
        settings.setProxyMode(true);
        if (reader.proxyFactor > 1) orKeepFileValue(settings.setProxyFactor(reader.proxyFactor));
    }
    if (reader.iso != 0) orKeepFileValue(settings.setISO(reader.iso));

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
