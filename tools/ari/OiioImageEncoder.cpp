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
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "FrameMetadata.h"
#include "ImageColorTags.h"
#include "JpegEncoder.h"
#include "KelFB/FrameBuffer.h"
#include "ModuleBoundary.h"
#include "SampleCodes.h"
#include "StandardMetadata.h"
#include "TiffXmp.h"
#include "XmpPacket.h"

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
// what only a written file carries around them. A resized review keeps the frame's shape on
// screen: the pixel aspect ratio follows the change of each side.
void addCommonMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb, const FramePixels& pixels)
{
    const float framePixelAspect = fb.pixelAspectRatio() > 0 ? fb.pixelAspectRatio() : 1.0f;
    const double resizedAspect = static_cast<double>(fb.width()) / pixels.width * pixels.height / fb.height();
    imageSpec.attribute("PixelAspectRatio", static_cast<float>(framePixelAspect * resizedAspect));
    imageSpec.attribute("Software", "ari convert");
    readerhost::addStandardMetadata(imageSpec, fb);
    if (const auto owner = readerhost::fieldText(fb, "ARRI-Clip/Company")) imageSpec.attribute("Copyright", *owner);
    if (const auto comments = readerhost::takeComments(fb)) imageSpec.attribute("ImageDescription", *comments);
}

// The colour space by name in every format; TIFF and JPEG also withdraw Exif's sRGB claim, which
// OpenImageIO otherwise reads into any file with an Exif block.
void addColorSpace(OIIO::ImageSpec& imageSpec, const std::optional<std::string>& name, FileFormat format)
{
    if (name) imageSpec.attribute("oiio:ColorSpace", *name);
    if (format == FileFormat::Tiff || format == FileFormat::Jpeg) imageSpec.attribute("Exif:ColorSpace", 0xffff);  // uncalibrated
}

// TIFF and JPEG have no tag for these; they go into XMP (XmpPacket).
std::string untaggedFacts(const KelFB::FrameBuffer& fb, const std::optional<std::string>& colorSpace, FileFormat format)
{
    std::vector<XmpProperty> properties;
    if (colorSpace) properties.push_back({"oiio:ColorSpace", *colorSpace});
    if (const auto tc = readerhost::masterTimeCode(fb)) properties.push_back({"smpte:TimeCode", tc->text()});
    if (const auto fps = readerhost::projectFrameRate(fb)) {
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.6g", fps->value());
        properties.push_back({"xmpDM:videoFrameRate", rate});
    }
    // JPEG's Exif block holds the ISO; OpenImageIO 2.4 leaves it out of TIFF's.
    if (const auto iso = readerhost::numberAttribute(fb, "ARRI-Content/ExposureIndex");
        format == FileFormat::Tiff && iso && *iso > 0 && *iso < 65536)
        properties.push_back({"exifEX:PhotographicSensitivity", std::to_string(static_cast<int>(*iso))});
    return xmpPacket(properties);
}

// DPX's transfer and colorimetric codes by OpenImageIO's names, and the colour space's name in
// the image element's description (32 characters; a longer name is left out, not cut). The take
// comments go to the project name, which has room for them.
void addDpxMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& fb, const std::optional<std::string>& colorSpace,
                    bool review)
{
    const DpxColorCodes codes = dpxColorCodes(fb, review);
    imageSpec.attribute("dpx:Transfer", codes.transfer);
    imageSpec.attribute("dpx:Colorimetric", codes.colorimetric);
    if (const auto comments = imageSpec.find_attribute("ImageDescription")) {
        imageSpec.attribute("DocumentName", comments->get_string());
        imageSpec.erase_attribute("ImageDescription");
    }
    if (colorSpace && colorSpace->size() <= 32) imageSpec.attribute("ImageDescription", *colorSpace);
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

// OpenImageIO 2.4's DPX writer maps Exif's codes 3 (bottom-right) and 4 (bottom-left) to each
// other's DPX orientation, where its reader (and the DPX header's meaning) has them right: it is
// handed the other code, so that the header says what the pixels are.
int dpxWriterOrientation(int orientation)
{
    if (orientation == 3) return 4;
    if (orientation == 4) return 3;
    return orientation;
}

// OpenImageIO 2.4's DPX writer leaves the television header's gamma unset: it is written into the
// encoded header (offset 1948, a 32-bit float in the file's byte order, "SDPX" big-endian).
void setDpxGamma(std::vector<unsigned char>& dpx, float gamma)
{
    constexpr std::size_t gammaOffset = 1948;
    if (dpx.size() < gammaOffset + 4) throw std::runtime_error("the encoded DPX is shorter than its header");
    const bool bigEndian = std::memcmp(dpx.data(), "SDPX", 4) == 0;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &gamma, 4);
    for (int i = 0; i < 4; ++i) {
        const int shift = bigEndian ? 24 - 8 * i : 8 * i;
        dpx[gammaOffset + i] = static_cast<unsigned char>(bits >> shift);
    }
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
                                          const std::vector<std::uint16_t>& review, const std::string& xmp, int quality)
{
    JpegMarkers markers;
    markers.exif = {'E', 'x', 'i', 'f', 0, 0};
    OIIO::encode_exif(imageSpec, markers.exif, OIIO::endian::little);
    if (!xmp.empty()) markers.xmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + xmp;  // the signature with its NUL
    markers.comment = imageSpec.get_string_attribute("ImageDescription");
    markers.pixelAspectRatio = imageSpec.get_float_attribute("PixelAspectRatio", 1.0f);
    const std::vector<std::uint8_t> rgb = eightBitSamples(pixels, review);
    return encodeJpeg(rgb.data(), pixels.width, pixels.height, quality, markers);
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
    addCommonMetadata(imageSpec, fb, pixels);
    imageSpec.attribute("Orientation", options.format == FileFormat::Dpx ? dpxWriterOrientation(orientation) : orientation);
    imageSpec.attribute("oiio:BitsPerSample", bitsOf(sampleType));
    const bool reviewed = !review.empty();
    const std::optional<std::string> colorSpace = imageColorSpaceName(fb, reviewed, options.look);
    addColorSpace(imageSpec, colorSpace, options.format);
    if (options.format == FileFormat::Dpx) addDpxMetadata(imageSpec, fb, colorSpace, reviewed);
    if (options.format == FileFormat::Tiff) imageSpec.attribute("compression", options.compression.empty() ? "zip" : options.compression);
    // zlib's level 6 spends three times as long as level 3 for a few percent on camera frames.
    if (options.format == FileFormat::Png) imageSpec.attribute("png:compressionLevel", 3);
    const bool withXmp = options.format == FileFormat::Tiff || options.format == FileFormat::Jpeg;
    const std::string xmp = withXmp ? untaggedFacts(fb, colorSpace, options.format) : std::string();
    if (options.format == FileFormat::Jpeg)
        return encodeJpegFile(imageSpec, pixels, review, xmp, options.quality == 0 ? defaultJpegQuality : options.quality);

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
    const bool written = reviewed ? out->write_image(TypeDesc::UINT16, review.data())
                                  : out->write_image(pixels.half ? TypeDesc::HALF : TypeDesc::UINT16, pixels.samples.data());
    const bool closed = out->close();
    if (!written || !closed) throw std::runtime_error("cannot encode " + finalName + ": " + out->geterror());
    if (!xmp.empty() && file) addTiffXmp(file->name(), xmp);
    std::vector<unsigned char> bytes = proxied ? std::move(encoded) : file->bytes();
    if (options.format == FileFormat::Dpx)
        if (const auto gamma = dpxColorCodes(fb, reviewed).gamma) setDpxGamma(bytes, *gamma);
    return bytes;
}

} // namespace ari

// The module's entry point for encoding (ImageResize.cpp has the other).
extern "C" __attribute__((visibility("default"))) int ariEncodeImageFile(const ari::ImageFileRequest* request, char* error,
                                                                          std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] {
        *request->encoded = ari::encodeWithOiio(*request->fb, *request->pixels, *request->review, request->orientation,
                                                *request->finalName, *request->options);
    });
}

// For `ari --version`: the OpenImageIO this module runs with (not the one it was built against).
extern "C" __attribute__((visibility("default"))) int ariOpenImageIOVersion()
{
    return OIIO::openimageio_version();
}
