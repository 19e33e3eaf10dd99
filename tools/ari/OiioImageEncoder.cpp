// The OpenImageIO side of encodeInImageWriter, built as its own module (ari_imagewriter.so) so that
// only a conversion that needs OpenImageIO pays for loading it and its many libraries: JPEG, whose
// Exif block OpenImageIO encodes, written through libjpeg (JpegEncoder).
#include "ImageEncoder.h"

#include <OpenImageIO/imageio.h>
#include <OpenImageIO/tiffutils.h>

#include <stdexcept>

#include "FrameMetadata.h"
#include "ImageFileFacts.h"
#include "JpegEncoder.h"
#include "KelFB/FrameBuffer.h"
#include "ModuleBoundary.h"
#include "SampleCodes.h"
#include "StandardMetadata.h"

namespace ari {
namespace {

// The standard camera, lens, exposure and time metadata as the OpenImageIO plug-in gives them;
// what only a written file carries around them.
OIIO::ImageSpec jpegHeader(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const ImageFileFacts& facts, int orientation)
{
    OIIO::ImageSpec imageSpec(pixels.width, pixels.height, 3, OIIO::TypeDesc::UINT8);
    imageSpec.attribute("PixelAspectRatio", facts.pixelAspectRatio);
    imageSpec.attribute("Software", facts.software);
    readerhost::addStandardMetadata(imageSpec, fb);
    if (facts.copyright) imageSpec.attribute("Copyright", *facts.copyright);
    if (facts.description) imageSpec.attribute("ImageDescription", *facts.description);
    imageSpec.attribute("Orientation", orientation);
    if (facts.colorSpace) imageSpec.attribute("oiio:ColorSpace", *facts.colorSpace);
    // Exif's colour space uncalibrated: OpenImageIO otherwise reads any file with an Exif block as sRGB.
    imageSpec.attribute("Exif:ColorSpace", 0xffff);
    return imageSpec;
}

// 8-bit samples: the review's display codes or the frame's, rounded from 16 bits.
std::vector<std::uint8_t> eightBitSamples(const FramePixels& pixels, const std::vector<std::uint16_t>& review)
{
    const std::size_t count = review.empty() ? pixels.samples.size() : review.size();
    std::vector<std::uint8_t> out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = eightBitCode(review.empty() ? sixteenBitCode(pixels, i) : review[i]);
    return out;
}

} // namespace

std::vector<unsigned char> encodeJpegWithExif(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                              const std::vector<std::uint16_t>& review, int orientation, const OutputOptions& options)
{
    if (options.format != FileFormat::Jpeg) throw std::runtime_error("the image writer module writes only JPEG");
    const ImageFileFacts facts = imageFileFacts(fb, pixels, !review.empty(), options.look);
    const OIIO::ImageSpec imageSpec = jpegHeader(fb, pixels, facts, orientation);
    JpegMarkers markers;
    markers.exif = {'E', 'x', 'i', 'f', 0, 0};
    OIIO::encode_exif(imageSpec, markers.exif, OIIO::endian::little);
    const std::string xmp = untaggedFactsXmp(facts, false);
    if (!xmp.empty()) markers.xmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + xmp;  // the signature with its NUL
    markers.comment = facts.description.value_or("");
    markers.pixelAspectRatio = facts.pixelAspectRatio;
    const std::vector<std::uint8_t> rgb = eightBitSamples(pixels, review);
    return encodeJpeg(rgb.data(), pixels.width, pixels.height, options.quality == 0 ? defaultJpegQuality : options.quality, markers);
}

} // namespace ari

// The module's entry point for encoding (ImageResize.cpp has the other).
extern "C" __attribute__((visibility("default"))) int ariEncodeImageFile(const ari::ImageFileRequest* request, char* error,
                                                                          std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] {
        *request->encoded = ari::encodeJpegWithExif(*request->fb, *request->pixels, *request->review, request->orientation,
                                                    *request->options);
    });
}

// For `ari --version`: the OpenImageIO this module runs with (not the one it was built against).
extern "C" __attribute__((visibility("default"))) int ariOpenImageIOVersion()
{
    return OIIO::openimageio_version();
}
