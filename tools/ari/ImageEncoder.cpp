// encodeImageFile: TIFF, PNG and DPX are written by ari itself (libtiff, libpng, and DPX
// directly), so that converting to them never loads OpenImageIO; JPEG goes to the image writer
// module.
#include "ImageEncoder.h"

#include "DpxEncoder.h"
#include "FrameMetadata.h"
#include "ImageColorTags.h"
#include "ImageFileFacts.h"
#include "PngEncoder.h"
#include "TiffEncoder.h"

namespace ari {
namespace {

// Names other than these two, "uint12" included, fall through to 16 bits; nothing is refused here.
SampleKind sampleKindOf(const std::string& sampleType)
{
    if (sampleType == "uint8") return SampleKind::Uint8;
    if (sampleType == "float") return SampleKind::Float;
    return SampleKind::Uint16;
}

// Gathers what the DPX header needs and leaves the writing to encodeDpx. An empty review means the
// frame's own samples are written, so that one test steers both the common facts and the colour
// codes.
std::vector<unsigned char> encodeDpxFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels, const std::vector<std::uint16_t>& review,
                                         int orientation, const std::string& finalName, const std::string& sampleType,
                                         const OutputOptions& options)
{
    DpxFacts facts;
    facts.common = imageFileFacts(fb, pixels, !review.empty(), options.look);
    facts.colorCodes = dpxColorCodes(fb, !review.empty());
    // Without the attribute the angle keeps the default from DpxFacts.
    if (const auto angle = readerhost::numberAttribute(fb, "ARRI-Camera/ShutterAngle")) facts.shutterAngle = static_cast<float>(*angle);
    facts.clipName = readerhost::fieldText(fb, "ARRI-Clip/CameraClipName");
    facts.orientation = orientation;
    // Ten bits is the fallback for any sample type but these two.
    facts.bits = sampleType == "uint12" ? 12 : sampleType == "uint16" ? 16 : 10;
    return encodeDpx(pixels, review, facts, finalName, options.threads);
}

} // namespace

// Picks the encoder by format. A non-empty review replaces the frame's samples as the picture, and
// the facts are told so in each branch, to keep the colour tags in line with the codes written.
std::vector<unsigned char> encodeImageFile(const KelFB::FrameBuffer& fb, const FramePixels& pixels,
                                           const std::vector<std::uint16_t>& review, int orientation,
                                           const std::string& finalName, const OutputOptions& options)
{
    // The default depends on whether the frame holds half floats, so it can only be settled here,
    // once the pixels are known.
    const std::string sampleType = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
    switch (options.format) {
    case FileFormat::Tiff: {
        TiffFacts facts;
        facts.common = imageFileFacts(fb, pixels, !review.empty(), options.look);
        // Built from facts.common, so it has to come after that is filled.
        facts.xmp = untaggedFactsXmp(facts.common, true);
        facts.orientation = orientation;
        facts.kind = sampleKindOf(sampleType);
        facts.compression = options.compression.empty() ? "zip" : options.compression;
        return encodeTiff(pixels, review, facts, options.threads);
    }
    case FileFormat::Png:
        // No orientation is handed over here, unlike in the other branches, so the pixels for a
        // PNG must already be upright.
        return encodePng(pixels, review, sampleKindOf(sampleType), imageFileFacts(fb, pixels, !review.empty(), options.look),
                         options.threads);
    case FileFormat::Dpx: return encodeDpxFile(fb, pixels, review, orientation, finalName, sampleType, options);
    // Receives the options as given rather than the sampleType settled above; the module writes
    // 8-bit JPEG and throws for another format.
    default: return encodeInImageWriter(fb, pixels, review, orientation, finalName, options);
    }
}

} // namespace ari
