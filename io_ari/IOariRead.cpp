// The image probe and the frame decode. Each call opens the file (FrameOpening: loaded as far as
// its header says, content version reconciled, header validated once) and sets the decoder up from
// a fresh reading of the settings; nothing is kept between calls.
#include <iostream>
#include <string>

#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/RgbImageData.h"
#include "DecoderAttributes.h"
#include "DecoderSetup.h"
#include "FastPath.h"
#include "FrameOpening.h"
#include "HeaderAttributes.h"
#include "IOari.h"
#include "KelFB/FBInfo.h"
#include "ReadFailure.h"
#include "ReadLimits.h"
#include "SettingNames.h"

namespace KelFB {
namespace {

// Half floats are chosen for SceneLinear_Aces alone; any other number gives 16-bit integers. The
// probe and the decode through the SDK both ask here, so the size check, the reported type and the
// rendered planes agree.
FrameBuffer::DataType sampleType(int colorSpace)
{
    return colorSpace == ArriRaw::SceneLinear_Aces ? FrameBuffer::HALF : FrameBuffer::USHORT;
}

// Flip 1 (horizontal), 2 (vertical) and 3 (both); anything else is unflipped.
FrameBuffer::Orientation orientationFromFlip(std::uint32_t flip)
{
    // The flip becomes an orientation tag on the result; no sample is moved for it here.
    switch (flip) {
    case 1: return FrameBuffer::TOPRIGHT;
    case 2: return FrameBuffer::NATURAL;
    case 3: return FrameBuffer::BOTTOMRIGHT;
    default: return FrameBuffer::TOPLEFT;
    }
}

void fillFromHeader(ArriRaw::ArriRawDecoderSettings& settings, const ArriRaw::RawImageMetadata& metadata)
{
    // A failed status ends the call here by exception, so setUpDecoder, which both callers run
    // next, gets settings the header has filled.
    const auto status = settings.setFromFileHeader(metadata);
    if (status.isError()) ioari::failRead("settings: ", status);
}

// Any pixel step: an interleaved buffer the host mapped as planes is rendered into directly.
template <class Sample>
void renderInto(FrameBuffer& fb, ioari::FrameOpening& file)
{
    // Both links are followed unchecked, so `fb` must hold three planes whose sample type is
    // Sample; restructureOutput gives readImage that layout before this runs.
    FrameBuffer* g = fb.nextPlane();
    FrameBuffer* b = g->nextPlane();
    ArriRaw::ErrorValue status;
    {
        ArriRaw::RgbImageDataTpl<Sample> image;
        // The image is laid over the planes' own memory, so the decoder writes straight into the
        // result. For interleaved RGB the step is 3: a plane's next sample lies three samples on.
        // One status carries a failure of the mapping or of the decode, and the decode is skipped
        // when the mapping failed.
        status = image.map(fb.pixels<Sample>(), g->pixels<Sample>(), b->pixels<Sample>(), fb.scanlineSize(),
                           fb.width(), fb.height(), 0, fb.pixelStep());
        if (!status.isError()) status = file.decoder().read(image, file.metadata(), file.bytes(), file.size());
    }
    if (status.isError()) ioari::failRead("", status);
}

} // namespace

void IOari::getImageInfo(const std::string& filename, FBInfo& info) const
{
    // One copy of the settings serves the whole call, so the decoder setup, the size check and the
    // reported type work from the same values.
    const Settings s = settings();
    // The probe reads no sample, so it loads the header alone.
    ioari::FrameOpening file(
        filename, *this, s.threads,
        [](std::uint32_t, std::int32_t decoderVersion) {
            std::cout << "ERROR: ARI: Forcing this file to be decoded using SDK " << decoderVersion
                      << " (ImageContentInformation.Version = " << decoderVersion << ")" << std::endl;
        },
        ioari::FrameOpening::Load::HeaderOnly);
    const auto& header = file.header();
    ArriRaw::ArriRawDecoderSettings decoderSettings;
    fillFromHeader(decoderSettings, file.metadata());
    const ioari::FinalImage image = ioari::setUpDecoder(file.decoder(), decoderSettings, header, s, nullptr);
    // Whatever fails up to here throws before `info` is touched, so a refused frame leaves the
    // caller's fields as they were.
    ioari::checkOutputSize(image.width, image.height, sampleType(s.colorSpace), s.maxImageMB);

    info.pixelAspect = image.pixelAspectRatio;
    info.width = image.width;
    info.height = image.height;
    info.dataType = sampleType(s.colorSpace);
    info.numChannels = 3;
    ioari::readAttrs(info.metadata, header);
    ioari::readDecoderAttrs(info.metadata, file.decoder(), s.colorimetricMode, info.pixelAspect);
    info.orientation = orientationFromFlip(header.ImageContentInformation.Flip);
}

void IOari::readImage(FrameBuffer& fb, const std::string& filename, const ReadRequest&) const
{
    const Settings s = settings();
    ioari::FrameOpening file(filename, *this, s.threads,
                             [this](std::uint32_t fileVersion, std::int32_t decoderVersion) {
                                 // exchange returns the flag's previous value, so when several
                                 // threads decode at once just one of them sees false and prints
                                 // the three lines; later calls return silently.
                                 if (versionWarningShown_.exchange(true)) return;
                                 std::cout << "WARNING: ARI: This file has ImageContentInformation.Version = "
                                           << fileVersion << std::endl;
                                 std::cout << "WARNING: ARI: Forcing this file to be decoded using SDK "
                                           << decoderVersion << " (ImageContentInformation.Version = "
                                           << decoderVersion << ")" << std::endl;
                                 std::cout << "WARNING: ARI: Color may not be correct" << std::endl;
                             });
    const auto& header = file.header();

    // Mode 6 and above skip the decoder settings, setUpDecoder and s.colorSpace: decodeFast gets
    // the file's data and the memory cap.
    if (s.debayerMode >= ioari::fastDebayerMode) {
        ioari::decodeFast(fb, file.metadata(), file.bytes(), file.size(), s.maxImageMB);
    } else {
        ArriRaw::ArriRawDecoderSettings decoderSettings;
        fillFromHeader(decoderSettings, file.metadata());
        const ioari::FinalImage image = ioari::setUpDecoder(file.decoder(), decoderSettings, header, s, &fb);
        const FrameBuffer::DataType type = sampleType(s.colorSpace);
        // The planes need their final size and type before renderInto takes their pointers.
        ioari::restructureOutput(fb, image.width, image.height, type, s.maxImageMB);
        if (type == FrameBuffer::HALF)
            renderInto<half>(fb, file);
        else
            renderInto<unsigned short>(fb, file);
    }

    ioari::readAttrs(fb, header);
    ioari::readDecoderAttrs(fb, file.decoder(), s.colorimetricMode, fb.pixelAspectRatio());
    const FrameBuffer::Orientation orientation = orientationFromFlip(header.ImageContentInformation.Flip);
    // restructureOutput leaves the planes TOPLEFT, so the header's orientation has to be set after
    // it, on each plane of the chain.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) plane->setOrientation(orientation);
}

} // namespace KelFB
