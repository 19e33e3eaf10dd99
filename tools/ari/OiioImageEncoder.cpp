// The OpenImageIO side of encodeImageFile, built as its own module (ari_imagewriter.so) so that
// only a conversion to an OpenImageIO format pays for loading OpenImageIO and its many libraries.
#include "ImageEncoder.h"

#include <OpenImageIO/filesystem.h>
#include <OpenImageIO/imageio.h>
#include <OpenImageIO/tiffutils.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "FrameMetadata.h"
#include "JpegEncoder.h"
#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"
#include "SampleCodes.h"
#include "StandardMetadata.h"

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

// The standard camera, lens, exposure and time metadata as the OpenImageIO plug-in gives them;
// what only a written file carries around them.
void addCommonMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb)
{
    imageSpec.attribute("PixelAspectRatio", fb.pixelAspectRatio() > 0 ? fb.pixelAspectRatio() : 1.0f);
    imageSpec.attribute("Software", "ari convert");
    readerhost::addStandardMetadata(imageSpec, fb);
    if (const auto owner = readerhost::fieldText(fb, "ARRI-Clip/Company")) imageSpec.attribute("Copyright", *owner);
    if (const auto comments = readerhost::takeComments(fb)) imageSpec.attribute("ImageDescription", *comments);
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
    if (const auto fps = readerhost::projectFrameRate(fb)) {
        imageSpec.attribute("dpx:FrameRate", static_cast<float>(fps->value()));
        imageSpec.attribute("dpx:TemporalFrameRate", static_cast<float>(fps->value()));
    }
    if (const auto angle = readerhost::numberAttribute(fb, "ARRI-Camera/ShutterAngle")) imageSpec.attribute("dpx:ShutterAngle", static_cast<float>(*angle));
    if (const auto model = readerhost::fieldText(fb, "ARRI-Camera/CameraModel")) imageSpec.attribute("dpx:InputDevice", *model);
    if (const auto serial = readerhost::numberAttribute(fb, "ARRI-Camera/CameraSerialNumber"))
        imageSpec.attribute("dpx:InputDeviceSerialNumber", std::to_string(static_cast<long long>(*serial)));
    if (const auto date = readerhost::captureDate(fb)) imageSpec.attribute("dpx:SourceDateTime", *date);
    if (const auto clip = readerhost::fieldText(fb, "ARRI-Clip/CameraClipName")) imageSpec.attribute("dpx:SourceImageFileName", *clip);
}


// A file in memory that a writer opens by name: for the formats whose OpenImageIO writer cannot
// write through a memory proxy. Nothing reaches a disk until the caller publishes
// the bytes.
class MemoryFile {
public:
    MemoryFile() : fd_(memfd_create("ari-encode", MFD_CLOEXEC))
    {
        if (fd_ < 0) throw std::runtime_error(std::string("cannot make a file in memory: ") + std::strerror(errno));
    }
    ~MemoryFile() { ::close(fd_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    std::string name() const { return "/proc/self/fd/" + std::to_string(fd_); }
    std::vector<unsigned char> bytes() const
    {
        struct stat status {};
        if (::fstat(fd_, &status) != 0) throw std::runtime_error(std::string("cannot read back the file in memory: ") + std::strerror(errno));
        std::vector<unsigned char> bytes(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) throw std::runtime_error(std::string("cannot read back the file in memory: ") + std::strerror(n < 0 ? errno : EIO));
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

private:
    int fd_;
};

// 8-bit samples: the review's display codes or the frame's, rounded from 16 bits.
std::vector<std::uint8_t> eightBitSamples(const FramePixels& pixels, const std::vector<std::uint16_t>& review)
{
    const std::size_t count = review.empty() ? pixels.samples.size() : review.size();
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = eightBitCode(review.empty() ? sixteenBitCode(pixels, i) : review[i]);
    return out;
}

std::vector<unsigned char> encodeJpegFile(const OIIO::ImageSpec& imageSpec, const FramePixels& pixels,
                                          const std::vector<std::uint16_t>& review)
{
    JpegMarkers markers;
    markers.exif = {'E', 'x', 'i', 'f', 0, 0};
    OIIO::encode_exif(imageSpec, markers.exif, OIIO::endian::little);
    markers.comment = imageSpec.get_string_attribute("ImageDescription");
    markers.pixelAspectRatio = imageSpec.get_float_attribute("PixelAspectRatio", 1.0f);
    const std::vector<std::uint8_t> rgb = eightBitSamples(pixels, review);
    return encodeJpeg(rgb.data(), pixels.width, pixels.height, imageSpec.get_int_attribute("CompressionQuality", 95), markers);
}

} // namespace

std::vector<unsigned char> encodeWithOiio(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                          const std::vector<std::uint16_t>& review, int orientation,
                                          const std::string& finalName, const OutputOptions& options)
{
    // `ari convert` runs frames in parallel itself; OpenImageIO's own pool only adds wake-ups.
    static const bool singleThreaded = OIIO::attribute("threads", 1);
    (void)singleThreaded;
    const std::string sampleType = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
    OIIO::ImageSpec imageSpec(pixels.width, pixels.height, 3, sampleFormat(sampleType));
    addCommonMetadata(imageSpec, fb);
    imageSpec.attribute("Orientation", orientation);
    imageSpec.attribute("oiio:BitsPerSample", bitsOf(sampleType));
    if (options.format == FileFormat::Dpx) addDpxMetadata(imageSpec, fb, !review.empty());
    if (options.format == FileFormat::Tiff) imageSpec.attribute("compression", options.compression.empty() ? "zip" : options.compression);
    if (options.format == FileFormat::Jpeg) imageSpec.attribute("CompressionQuality", 95);
    // zlib's level 6 spends three times as long as level 3 for a few percent on camera frames.
    if (options.format == FileFormat::Png) imageSpec.attribute("png:compressionLevel", 3);
    if (!review.empty()) imageSpec.attribute("oiio:ColorSpace", "Rec709");
    if (options.format == FileFormat::Jpeg) return encodeJpegFile(imageSpec, pixels, review);

    auto out = OIIO::ImageOutput::create(formatName(options.format));
    if (!out) throw std::runtime_error(std::string("OpenImageIO cannot write ") + formatName(options.format) + ": " + OIIO::geterror());
    // Encoded in memory, through a proxy where the writer takes one, else through a file in
    // memory. DPX records the name it is opened with: it is opened under the final name.
    // OpenImageIO 2.4's TIFF writer claims proxies but writes a broken file through one.
    const bool proxied = out->supports("ioproxy") != 0 && options.format != FileFormat::Tiff;
    std::vector<unsigned char> encoded;
    if (proxied) encoded.reserve(std::size_t(pixels.width) * pixels.height * 6 + 65536);
    OIIO::Filesystem::IOVecOutput memory(encoded);
    void* proxy = &memory;
    if (proxied) imageSpec.attribute("oiio:ioproxy", TypeDesc::PTR, &proxy);
    std::optional<MemoryFile> file;
    if (!proxied) file.emplace();
    if (!out->open(proxied ? finalName : file->name(), imageSpec))
        throw std::runtime_error("cannot encode " + finalName + ": " + out->geterror());
    const bool written = review.empty() ? out->write_image(pixels.half ? TypeDesc::HALF : TypeDesc::UINT16, pixels.samples.data())
                                        : out->write_image(TypeDesc::UINT16, review.data());
    const bool closed = out->close();
    if (!written || !closed) throw std::runtime_error("cannot encode " + finalName + ": " + out->geterror());
    return proxied ? encoded : file->bytes();
}

} // namespace ari

// The module's one entry point; errors cross it as the text of the exception, so that no C++
// exception unwinds through dlsym'd code of another build.
extern "C" __attribute__((visibility("default"))) int ariEncodeImageFile(const ari::ImageFileRequest* request, char* error,
                                                                          std::size_t errorSize)
{
    try {
        *request->encoded = ari::encodeWithOiio(*request->fb, *request->pixels, *request->review, request->orientation,
                                                *request->finalName, *request->options);
        return 0;
    } catch (const std::exception& failure) {
        std::snprintf(error, errorSize, "%s", failure.what());
        return 1;
    }
}
