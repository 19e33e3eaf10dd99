// encodeImageFile: every format written by ari itself (TIFF through libtiff, PNG through libpng,
// JPEG through libjpeg with an Exif block of its own, DPX directly), so that converting never
// loads OpenImageIO.
#include "formats/ImageEncoder.h"

#include <stdexcept>

#include "base/RowBands.h"
#include "formats/DpxEncoder.h"
#include "formats/ExifBlock.h"
#include "formats/ImageColorTags.h"
#include "formats/ImageFileFacts.h"
#include "formats/JpegEncoder.h"
#include "formats/PngEncoder.h"
#include "formats/TiffEncoder.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

// Any name other than these two, "uint12" included, is sampled as 16-bit.
SampleKind sampleKindOf(const std::string& sampleType)
{
    if (sampleType == "uint8") return SampleKind::Uint8;
    if (sampleType == "float") return SampleKind::Float;
    return SampleKind::Uint16;
}

// A non-empty `review` marks the pixels as display code, and both the common facts and the colour
// codes must be told so, or the header would describe the frame's own encoding.
std::vector<unsigned char> encodeDpxFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                                         int orientation, const std::string& finalName, const std::string& sampleType,
                                         const PictureOptions& picture)
{
    DpxFacts facts;
    facts.common = imageFileFacts(fb, pixels, !review.empty(), picture.look);
    facts.colorCodes = dpxColorCodes(fb, !review.empty());
    // Without the attribute the angle stays empty, and the film header then holds NaN, DPX's
    // undefined real.
    if (const auto angle = readerhost::numberAttribute(fb, "ARRI-Camera/ShutterAngle")) facts.shutterAngle = static_cast<float>(*angle);
    facts.clipName = readerhost::fieldText(fb, "ARRI-Clip/CameraClipName");
    facts.inputDevice = readerhost::fieldText(fb, "ARRI-Camera/CameraModel");
    facts.orientation = orientation;
    // Any other sample type gives 10 bits. The encoder starts from 16-bit codes at every depth and
    // scales them down as it packs.
    facts.bits = sampleType == "uint12" ? 12 : sampleType == "uint16" ? 16 : 10;
    return encodeDpx(pixels, review, facts, finalName, picture.threads);
}

// Gathers the metadata markers first, then brings the whole picture to 8-bit RGB in memory,
// because encodeJpeg takes one finished buffer. A description goes into the JPEG comment as well
// as the Exif block.
std::vector<unsigned char> encodeJpegFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                                          int orientation, int quality, const PictureOptions& picture)
{
    const ImageFileFacts facts = imageFileFacts(fb, pixels, !review.empty(), picture.look);
    JpegMarkers markers;
    markers.exif = exifBlock(facts, orientation);
    const std::string xmp = untaggedFactsXmp(facts, false);
    if (!xmp.empty()) markers.xmp = std::string("http://ns.adobe.com/xap/1.0/", 29) + xmp;  // the signature with its NUL
    markers.comment = facts.description.value_or("");
    markers.pixelAspectRatio = facts.pixelAspectRatio;
    // Widened before multiplying, so that a large picture's byte count does not overflow int.
    std::vector<std::uint8_t> rgb(std::size_t(pixels.width) * pixels.height * 3);
    forEachRowBand(pixels.height, 32, picture.threads, [&](int first, int end) {
        // Each row has its own place in the buffer, so bands can be filled in any order without
        // locking: at a width of 1920, row 2 starts at byte 11520.
        for (int y = first; y < end; ++y) sampleRow(pixels, review, y, SampleKind::Uint8, rgb.data() + std::size_t(y) * pixels.width * 3);
    });
    // Quality 0 means that none was chosen.
    return encodeJpeg(rgb.data(), pixels.width, pixels.height, quality == 0 ? defaultJpegQuality : quality, markers);
}

} // namespace

// Picks the encoder by format and hands it the facts that format can carry. `review`, when not
// empty, replaces the frame's samples, and every branch derives its colour statement from that
// same test.
std::vector<unsigned char> encodeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                           const std::vector<std::uint16_t>& review, int orientation,
                                           const std::string& finalName, const FileOptions& file,
                                           const PictureOptions& picture)
{
    // An empty sample type takes the format's default, which also depends on whether the frame's
    // samples are half floats.
    const std::string sampleType = file.sampleType.empty() ? defaultSampleType(file.format, pixels.half) : file.sampleType;
    switch (file.format) {
    case FileFormat::Tiff: {
        TiffFacts facts;
        facts.common = imageFileFacts(fb, pixels, !review.empty(), picture.look);
        facts.xmp = untaggedFactsXmp(facts.common, true);
        facts.orientation = orientation;
        facts.kind = sampleKindOf(sampleType);
        facts.compression = file.compression.empty() ? "zip" : file.compression;
        return encodeTiff(pixels, review, facts, picture.threads);
    }
    case FileFormat::Png:
        return encodePng(pixels, review, sampleKindOf(sampleType), imageFileFacts(fb, pixels, !review.empty(), picture.look),
                         picture.threads);
    // DPX gets the sample type as text, because sampleKindOf would merge its 10, 12 and 16-bit
    // depths into one kind.
    case FileFormat::Dpx: return encodeDpxFile(fb, pixels, review, orientation, finalName, sampleType, picture);
    case FileFormat::Jpeg: return encodeJpegFile(fb, pixels, review, orientation, file.quality, picture);
    // A format without a case here ends in an error that names it, not in an empty file.
    default: throw std::runtime_error(std::string("no image encoder for ") + formatName(file.format));
    }
}

} // namespace ari
