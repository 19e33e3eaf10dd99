// The image probe and the frame decode. Each call loads the file (as far as its header says),
// reconciles its content version, lets the decoder parse the header and sets the decoder up from a
// fresh reading of the settings; nothing is kept between calls.
#include <iostream>
#include <string>

#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRaw/RgbImageData.h"
#include "ArriRaw/Version.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "ContentVersion.h"
#include "DecoderAttributes.h"
#include "DecoderSetup.h"
#include "FastPath.h"
#include "HeaderAttributes.h"
#include "IOari.h"
#include "KelFB/FBInfo.h"
#include "KelUtil/FileStream.h"
#include "ReadLimits.h"
#include "ReadFailure.h"
#include "SettingNames.h"

namespace KelFB {
namespace {

// Probe and decode both take the sample type from here, so the type announced in FBInfo matches
// the planes that the SDK path allocates for the same colour space.
FrameBuffer::DataType sampleType(int colorSpace)
{
    return colorSpace == ArriRaw::SceneLinear_Aces ? FrameBuffer::HALF : FrameBuffer::USHORT;
}

// Flip 1 (horizontal), 2 (vertical) and 3 (both); anything else is unflipped.
FrameBuffer::Orientation orientationFromFlip(std::uint32_t flip)
{
    switch (flip) {
    case 1: return FrameBuffer::TOPRIGHT;
    case 2: return FrameBuffer::NATURAL;
    case 3: return FrameBuffer::BOTTOMRIGHT;
    default: return FrameBuffer::TOPLEFT;
    }
}

// The header first, then only as much of the file as it describes: a hostile header is refused
// at the cost of one page, whatever the file's size.
KelUtil::FileStream loadFrameFile(const std::string& filename, const StreamingFrameBufferIO& io)
{
    // Runs before the stream is constructed, so a file refused here costs no frame read.
    ioari::checkFileSize(filename);
    return KelUtil::FileStream(filename, static_cast<KelUtil::FileStream::Type>(ioari::fileStreamType(io.ioMethod())),
                               io.ioSize(), io.ioMaxAsync(), sizeof(ArriRawMeta::ArriFileHeaderV3),
                               [](const void* head, std::size_t size) {
                                   return ArriRaw::ArriRawImageDecoder::fileExtent(head, size);
                               });
}

// Configures the decoder before it reads the metadata, and reports the first step that fails.
// Nothing after a check handles the error, so the code relies on failRead not returning.
void parseHeader(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::RawImageMetadata& metadata,
                 const KelUtil::FileStream& stream, int threads)
{
    if (const auto status = decoder.setRenderMode(ArriRaw::RENDER_CPU); status.isError()) ioari::failRead("", status);
    if (const auto status = decoder.setNumCpus(threads); status.isError()) ioari::failRead("", status);
    const auto status = decoder.read(metadata, stream.data(), stream.size());
    if (status.isError()) ioari::failRead("reading metadata: ", status);
}

// Gives the settings their starting values from the file. It must run before setUpDecoder, which
// receives the same object together with the host's settings.
void fillFromHeader(ArriRaw::ArriRawDecoderSettings& settings, const ArriRaw::RawImageMetadata& metadata)
{
    const auto status = settings.setFromFileHeader(metadata);
    if (status.isError()) ioari::failRead("settings: ", status);
}

// Any pixel step: an interleaved buffer the host mapped as planes is rendered into directly.
template <class Sample>
void renderInto(FrameBuffer& fb, ArriRaw::ArriRawImageDecoder& decoder, const KelUtil::FileStream& stream)
{
    // Both links are followed without a null test, so fb must already have three planes. readImage
    // ensures this by calling restructureOutput first.
    FrameBuffer* g = fb.nextPlane();
    FrameBuffer* b = g->nextPlane();
    ArriRaw::ErrorValue status;
    {
        // The mapping lives only in this block, so it is gone before the status is checked and
        // failRead can run.
        ArriRaw::RgbImageDataTpl<Sample> image;
        status = image.map(fb.pixels<Sample>(), g->pixels<Sample>(), b->pixels<Sample>(), fb.scanlineSize(),
                           fb.width(), fb.height(), 0, fb.pixelStep());
        // Skipped when mapping failed, so status keeps the first error and the decoder never
        // renders into an unmapped image.
        if (!status.isError()) status = decoder.read(image, stream.data(), stream.size());
    }
    if (status.isError()) ioari::failRead("", status);
}

} // namespace

// Reports what a decode with the current settings would produce, without rendering: the decoder is
// set up as for a frame, and only the resulting size and aspect are taken.
void IOari::getImageInfo(const std::string& filename, FBInfo& info) const
{
    const Settings s = settings();
    KelUtil::FileStream stream = loadFrameFile(filename, *this);
    const std::int32_t decoderVersion = ArriRaw::getArriRawSDKVersion().version;
    // Must come before parseHeader, because the decoder parses the same loaded bytes whose version
    // is settled here. The probe prints its message each time this applies, unlike readImage.
    if (ioari::forceContentVersion(stream.data(), stream.size(), decoderVersion))
        std::cout << "ERROR: ARI: Forcing this file to be decoded using SDK " << decoderVersion
                  << " (ImageContentInformation.Version = " << decoderVersion << ")" << std::endl;

    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings decoderSettings;
    parseHeader(decoder, metadata, stream, s.threads);
    const auto& header = metadata.arriFileHeader();
    fillFromHeader(decoderSettings, metadata);
    // There is no frame buffer during a probe, hence the null pointer where readImage passes its
    // own.
    const ioari::FinalImage image = ioari::setUpDecoder(decoder, decoderSettings, header, s, nullptr);
    // Applies the same maxImageMB cap as the decode, so an oversized frame is refused before the
    // host prepares for it.
    ioari::checkOutputSize(image.width, image.height, sampleType(s.colorSpace), s.maxImageMB);

    // Set before readDecoderAttrs is called below, which takes the aspect from this field.
    info.pixelAspect = image.pixelAspectRatio;
    info.width = image.width;
    info.height = image.height;
    info.dataType = sampleType(s.colorSpace);
    info.numChannels = 3;
    ioari::readAttrs(info.metadata, header);
    ioari::readDecoderAttrs(info.metadata, decoder, s.colorimetricMode, info.pixelAspect);
    info.orientation = orientationFromFlip(header.ImageContentInformation.Flip);
}

// Decodes one frame by one of two routes, the fast demosaic or the SDK renderer, then attaches
// metadata and orientation in the same way for both. The ReadRequest is ignored.
void IOari::readImage(FrameBuffer& fb, const std::string& filename, const ReadRequest&) const
{
    const Settings s = settings();
    KelUtil::FileStream stream = loadFrameFile(filename, *this);
    const std::int32_t decoderVersion = ArriRaw::getArriRawSDKVersion().version;
    if (const auto fileVersion = ioari::forceContentVersion(stream.data(), stream.size(), decoderVersion)) {
        // exchange returns the old value, so among frames decoded at once by this reader exactly
        // one thread prints. Only the message is limited: the version is still reconciled for each
        // file.
        if (!versionWarningShown_.exchange(true)) {
            std::cout << "WARNING: ARI: This file has ImageContentInformation.Version = " << *fileVersion << std::endl;
            std::cout << "WARNING: ARI: Forcing this file to be decoded using SDK " << decoderVersion
                      << " (ImageContentInformation.Version = " << decoderVersion << ")" << std::endl;
            std::cout << "WARNING: ARI: Color may not be correct" << std::endl;
        }
    }

    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    parseHeader(decoder, metadata, stream, s.threads);
    const auto& header = metadata.arriFileHeader();

    // Modes from fastDebayerMode upward bypass the SDK renderer. No decoder settings are built for
    // them, and of the host's settings only the size cap is passed on, so colour space, sharpness
    // and scaling are not handed to this route.
    if (s.debayerMode >= ioari::fastDebayerMode) {
        ioari::decodeFast(fb, header, static_cast<const unsigned char*>(stream.data()), stream.size(), s.maxImageMB);
    } else {
        ArriRaw::ArriRawDecoderSettings decoderSettings;
        fillFromHeader(decoderSettings, metadata);
        // The order matters: the set-up yields the final size, restructureOutput shapes fb to it,
        // and renderInto then maps the planes using the size and pixel step that fb reports.
        const ioari::FinalImage image = ioari::setUpDecoder(decoder, decoderSettings, header, s, &fb);
        const FrameBuffer::DataType type = sampleType(s.colorSpace);
        ioari::restructureOutput(fb, image.width, image.height, type, s.maxImageMB);
        // The template argument must agree with the type given to restructureOutput, since
        // renderInto reads the plane pointers as that sample type.
        if (type == FrameBuffer::HALF)
            renderInto<half>(fb, decoder, stream);
        else
            renderInto<unsigned short>(fb, decoder, stream);
    }

    // Attributes come after the pixels so that fb already has its final shape, and the aspect
    // ratio read on the next line is the one left by the chosen route.
    ioari::readAttrs(fb, header);
    ioari::readDecoderAttrs(fb, decoder, s.colorimetricMode, fb.pixelAspectRatio());
    const FrameBuffer::Orientation orientation = orientationFromFlip(header.ImageContentInformation.Flip);
    // Orientation is held per plane, so the whole chain is walked; tagging only the first plane
    // would leave the others with a different orientation.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) plane->setOrientation(orientation);
}

} // namespace KelFB
