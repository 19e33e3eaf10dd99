/*
 * Turns one input frame into one finished output file: the reader decodes it, the encoder for the
 * chosen format builds the whole file in memory, and publishFile puts it in place. An exception
 * from decoding or encoding therefore comes before publishFile is called.
 */
#include "FrameConverter.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "ExrEncoder.h"
#include "FramePixels.h"
#include "ImageEncoder.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "OutputFormat.h"
#include "PpmEncoder.h"
#include "ReviewTransform.h"

namespace ari {
namespace {

std::vector<unsigned char> encodeFrame(const KelFB::FrameBuffer& frame, const std::string& out, const OutputOptions& options)
{
    // Orientation stays a tag only if asked for and the format can hold it; otherwise
    // interleavePlanes is told to apply it to the pixels.
    const bool carried = options.keepOrientation && carriesOrientation(options.format);
    FramePixels pixels = interleavePlanes(frame, !carried);
    const bool review = options.review && needsReviewTransform(frame);
    if (options.format == FileFormat::Exr) return encodeExr(frame, pixels, options);
    // Stays empty when no review transform applies; EXR has already returned, so it gets neither
    // this nor the resize below.
    std::vector<std::uint16_t> reviewed = review ? reviewRec709(frame, pixels, options.look) : std::vector<std::uint16_t>();
    if (!options.resize.empty()) resizeImage(pixels, reviewed, options.resize, options.threads);
    if (options.format == FileFormat::Ppm) {
        const std::string& type = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
        return encodePpm(pixels, reviewed, type == "uint8" ? 8 : 16, options.threads);
    }
    // Orientation 1 means upright, which fits pixels that were already turned.
    return encodeImageFile(frame, pixels, reviewed, carried ? tiffOrientation(frame) : 1,
                           std::filesystem::path(out).filename().string(), options);
}

} // namespace

// Returns an empty string when the settings or the reader arguments already name a colour space,
// so the format's default cannot override it: "--threads 2 --colorspace=Video_ITU709" gives an
// empty result.
std::string colorSpaceToSet(FileFormat format, const std::vector<SettingAssignment>& settings, const std::string& readerArgs)
{
    const bool chosen = std::any_of(settings.begin(), settings.end(), [](const auto& s) { return s.name == "colorspace"; });
    // The reader reads "--colorspace X" and "--colorspace=X" from IOARI_ARGS.
    std::istringstream words(readerArgs);
    std::string word;
    bool inArgs = false;
    while (words >> word) inArgs = inArgs || word == "--colorspace" || word.starts_with("--colorspace=");
    return chosen || inArgs ? std::string() : defaultColorSpace(format);
}

Publication convertFrame(KelFB::FrameBufferIO& reader, const std::string& in, const std::string& out,
                         const OutputOptions& options, const PublishRules& rules)
{
    // Must precede readImage, which decodes with the attributes set by then; an empty name leaves
    // the reader's own choice.
    if (!options.colorSpace.empty()) reader.setStringAttribute("colorspace", options.colorSpace);
    KelFB::FrameBuffer frame;
    reader.readImage(frame, in, {});
    const std::vector<unsigned char> encoded = encodeFrame(frame, out, options);
    return publishFile(out, encoded, rules);
}

} // namespace ari
