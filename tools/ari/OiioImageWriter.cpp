// The OpenImageIO side of writeImageFile, built as its own module (ari_imagewriter.so) so that
// only a conversion to an OpenImageIO format pays for loading OpenImageIO and its many libraries.
#include "ImageFileWriter.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include <stdexcept>

#include "FrameMetadata.h"
#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"

namespace ari {
namespace {

using OIIO::TypeDesc;

TypeDesc sampleFormat(const std::string& sampleType)
{
    if (sampleType == "uint8") return TypeDesc::UINT8;
    if (sampleType == "float") return TypeDesc::FLOAT;
    return TypeDesc::UINT16;  // uint10, uint12 and uint16 are all held in 16 bits
}

int bitsOf(const std::string& sampleType)
{
    if (sampleType == "uint10") return 10;
    if (sampleType == "uint12") return 12;
    if (sampleType == "uint8") return 8;
    if (sampleType == "float") return 32;
    return 16;
}

// 0xHHMMSSFF, two BCD digits each.
unsigned bcdTimeCode(const TimeCode& tc)
{
    const auto bcd = [](int v) { return static_cast<unsigned>((v / 10) << 4 | (v % 10)); };
    return bcd(tc.hours) << 24 | bcd(tc.minutes) << 16 | bcd(tc.seconds) << 8 | bcd(tc.frames);
}

void addCommonMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb)
{
    imageSpec.attribute("PixelAspectRatio", fb.pixelAspectRatio() > 0 ? fb.pixelAspectRatio() : 1.0f);
    imageSpec.attribute("Software", "ari convert");
    imageSpec.attribute("Make", "ARRI");
    if (const auto model = trimmedText(fb, "ARRI-Camera/CameraModel")) imageSpec.attribute("Model", *model);
    if (const auto date = captureDate(fb)) imageSpec.attribute("DateTime", *date);
    if (const auto owner = trimmedText(fb, "ARRI-Clip/Company")) imageSpec.attribute("Copyright", *owner);
    if (const auto comments = takeComments(fb)) imageSpec.attribute("ImageDescription", *comments);
    if (const auto seconds = numberAttribute(fb, "ARRI-Camera/ExposureTime"); seconds && *seconds > 0)
        imageSpec.attribute("ExposureTime", static_cast<float>(*seconds));
    if (const auto f = apertureFNumber(fb)) imageSpec.attribute("FNumber", *f);
    if (const auto iso = numberAttribute(fb, "ARRI-Content/ExposureIndex"); iso && *iso > 0)
        imageSpec.attribute("Exif:ISOSpeedRatings", static_cast<int>(*iso));
    if (const auto lens = trimmedText(fb, "ARRI-Lens/LensModel")) imageSpec.attribute("Exif:LensModel", *lens);
    if (const auto serial = numberAttribute(fb, "ARRI-Camera/CameraSerialNumber"))
        imageSpec.attribute("Exif:BodySerialNumber", std::to_string(static_cast<long long>(*serial)));
    if (const auto tc = masterTimeCode(fb)) {
        const unsigned timeCode[2] = {bcdTimeCode(*tc), 0};
        imageSpec.attribute("smpte:TimeCode", OIIO::TypeTimeCode, timeCode);
    }
    if (const auto fps = projectFrameRate(fb)) {
        const int rational[2] = {fps->numerator, fps->denominator};
        imageSpec.attribute("FramesPerSecond", OIIO::TypeRational, rational);
    }
}

// DPX's transfer and colorimetric codes by OpenImageIO's names.
void addDpxMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb, bool review)
{
    const std::string& transfer = fb.transferFunction();
    std::string transferName = "User defined";
    if (review || transfer == KelFB::ColorSpace::Rec709() || transfer == KelFB::ColorSpace::Rec2020())
        transferName = "ITU-R 709-4";
    else if (transfer == KelFB::ColorSpace::ArriLogC() || transfer == KelFB::ColorSpace::ArriLogCFilm())
        transferName = "Logarithmic";
    else if (transfer == KelFB::ColorSpace::Linear())
        transferName = "Linear";
    imageSpec.attribute("dpx:Transfer", transferName);
    imageSpec.attribute("dpx:Colorimetric",
                   review || fb.primaryColorSpace() == KelFB::ColorSpace::Rec709() ? "ITU-R 709-4" : "User defined");
    if (const auto fps = projectFrameRate(fb)) {
        imageSpec.attribute("dpx:FrameRate", static_cast<float>(fps->value()));
        imageSpec.attribute("dpx:TemporalFrameRate", static_cast<float>(fps->value()));
    }
    if (const auto angle = numberAttribute(fb, "ARRI-Camera/ShutterAngle")) imageSpec.attribute("dpx:ShutterAngle", static_cast<float>(*angle));
    if (const auto model = trimmedText(fb, "ARRI-Camera/CameraModel")) imageSpec.attribute("dpx:InputDevice", *model);
    if (const auto serial = numberAttribute(fb, "ARRI-Camera/CameraSerialNumber"))
        imageSpec.attribute("dpx:InputDeviceSerialNumber", std::to_string(static_cast<long long>(*serial)));
    if (const auto date = captureDate(fb)) imageSpec.attribute("dpx:SourceDateTime", *date);
    if (const auto clip = trimmedText(fb, "ARRI-Clip/CameraClipName")) imageSpec.attribute("dpx:SourceImageFileName", *clip);
}

} // namespace

void writeWithOiio(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                   int orientation, const std::string& path, const std::string& finalName, const OutputOptions& options)
{
    // `ari convert` runs frames in parallel itself; OpenImageIO's own pool only adds wake-ups.
    static const bool singleThreaded = OIIO::attribute("threads", 1);
    (void)singleThreaded;
    auto out = OIIO::ImageOutput::create(formatName(options.format));
    if (!out) throw std::runtime_error(std::string("OpenImageIO cannot write ") + formatName(options.format) + ": " + OIIO::geterror());
    const std::string sampleType = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
    OIIO::ImageSpec imageSpec(pixels.width, pixels.height, 3, sampleFormat(sampleType));
    addCommonMetadata(imageSpec, fb);
    imageSpec.attribute("Orientation", orientation);
    imageSpec.attribute("oiio:BitsPerSample", bitsOf(sampleType));
    if (options.format == FileFormat::Dpx) addDpxMetadata(imageSpec, fb, !review.empty());
    if (options.format == FileFormat::Ppm) imageSpec.attribute("pnm:binary", 1);
    if (options.format == FileFormat::Tiff) imageSpec.attribute("compression", options.compression.empty() ? "zip" : options.compression);
    if (options.format == FileFormat::Jpeg) imageSpec.attribute("CompressionQuality", 95);
    // zlib's level 6 spends three times as long as level 3 for a few percent on camera frames.
    if (options.format == FileFormat::Png) imageSpec.attribute("png:compressionLevel", 3);
    if (!review.empty()) imageSpec.attribute("oiio:ColorSpace", "Rec709");

    // DPX records the name it is opened with in its header: it is encoded in memory under the
    // final name, so that the file does not depend on the temporary name it is written under.
    // (OpenImageIO 2.4's TIFF writer cannot write through a memory proxy.)
    // PNM is encoded in memory too: its writer sends every sample to the file on its own.
    const bool inMemory = options.format == FileFormat::Dpx || options.format == FileFormat::Ppm;
    std::vector<unsigned char> encoded;
    if (inMemory) encoded.reserve(std::size_t(pixels.width) * pixels.height * 6 + 65536);
    OIIO::Filesystem::IOVecOutput memory(encoded);
    void* proxy = &memory;
    if (inMemory) imageSpec.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
    if (!out->open(inMemory ? finalName : path, imageSpec))
        throw std::runtime_error("cannot write " + finalName + ": " + out->geterror());
    const bool written = review.empty() ? out->write_image(pixels.half ? TypeDesc::HALF : TypeDesc::UINT16, pixels.samples.data())
                                        : out->write_image(TypeDesc::UINT16, review.data());
    const bool closed = out->close();
    if (!written || !closed) throw std::runtime_error("cannot write " + finalName + ": " + out->geterror());
    if (!inMemory) return;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(encoded.data()), static_cast<std::streamsize>(encoded.size()));
    file.close();
    if (!file) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

} // namespace ari

// The module's one entry point; errors cross it as the text of the exception, so that no C++
// exception unwinds through dlsym'd code of another build.
extern "C" __attribute__((visibility("default"))) int ariWriteImageFile(const ari::ImageFileRequest* request, char* error,
                                                                         std::size_t errorSize)
{
    try {
        ari::writeWithOiio(*request->fb, *request->pixels, *request->review, request->orientation, *request->path,
                           *request->finalName, *request->options);
        return 0;
    } catch (const std::exception& failure) {
        std::snprintf(error, errorSize, "%s", failure.what());
        return 1;
    }
}
