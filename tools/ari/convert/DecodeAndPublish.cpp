#include "convert/DecodeAndPublish.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "formats/ExrEncoder.h"
#include "formats/ImageEncoder.h"
#include "formats/PpmEncoder.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "picture/FramePixels.h"
#include "picture/OiioModule.h"
#include "picture/OutputFormat.h"
#include "picture/ReviewTransform.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

// The frame's share of the machine: OutputOptions::threads, 0 for every hardware thread.
int frameShare(int frameThreads)
{
    return frameThreads > 0 ? frameThreads : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

// OpenEXR's threads for one file: the frame's share, and none of the pool's for a share of one
// thread, which then compresses the file itself.
int exrThreads(int frameThreads) { return frameShare(frameThreads) > 1 ? frameShare(frameThreads) : 0; }

// EXR encodes its planes as they are where it can; every other format reads interleaved pixels,
// which the frame is then decoded into.
bool decodesIntoPixels(const OutputOptions& options) { return options.format != FileFormat::Exr; }

// The size and sample type of the frame the slot's pixels should hold: the last frame's, as a
// sequence keeps its size, else the reader's answer. The reader is quiet here: readImage says
// the same again. Nothing when the reader cannot tell (readImage then reports why).
bool frameGeometry(KelFB::FrameBufferIO& reader, const std::string& in, const FrameGeometry& last, KelFB::FBInfo& info)
{
    if (last.width > 0) {
        info.width = last.width;
        info.height = last.height;
        info.dataType = last.half ? KelFB::FrameBuffer::HALF : KelFB::FrameBuffer::USHORT;
        return true;
    }
    try {
        const ReaderOutput quiet;
        reader.getImageInfo(in, info);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int ppmBits(const OutputOptions& options, const FramePixels& pixels)
{
    const std::string& type = options.sampleType.empty() ? defaultSampleType(options.format, pixels.half) : options.sampleType;
    return type == "uint8" ? 8 : 16;
}

Publication publishImage(const KelFB::FrameBuffer& frame, const std::string& out, const OutputOptions& options,
                         const PublishRules& rules, FramePixels& pixels)
{
    const bool carried = options.keepOrientation && carriesOrientation(options.format);
    layOutPixels(frame, !carried, frameShare(options.threads), pixels);
    const bool review = options.review && needsReviewTransform(frame);
    std::vector<std::uint16_t> reviewed = review ? reviewRec709(frame, pixels, options.look) : std::vector<std::uint16_t>();
    if (!options.resize.empty()) resizeImage(pixels, reviewed, options.resize, options.threads);
    if (options.format != FileFormat::Ppm)
        return publishFile(out,
                           encodeImageFile(frame, pixels, reviewed, carried ? tiffOrientation(frame) : 1,
                                           std::filesystem::path(out).filename().string(), options),
                           rules);
    const int bits = ppmBits(options, pixels);
    if (bits == 8 || !reviewed.empty() || pixels.half)
        return publishFile(out, encodePpm(pixels, reviewed, bits, options.threads), rules);
    // 16-bit codes as decoded: the file is its header and these very samples, big-endian.
    const std::string header = ppmHeader(pixels, bits);
    swapToPpmSamples(pixels, frameShare(options.threads));
    const FilePiece pieces[] = {{reinterpret_cast<const unsigned char*>(header.data()), header.size()},
                                {reinterpret_cast<const unsigned char*>(pixels.samples.data()), pixels.samples.size() * 2}};
    return publishFile(out, std::span<const FilePiece>(pieces), rules);
}

} // namespace

bool colorSpaceChosen(const std::vector<SettingAssignment>& settings, const std::string& readerArgs)
{
    const bool chosen = std::any_of(settings.begin(), settings.end(), [](const auto& s) { return s.name == "colorspace"; });
    // The reader reads "--colorspace X" and "--colorspace=X" from IOARI_ARGS.
    std::istringstream words(readerArgs);
    std::string word;
    bool inArgs = false;
    while (words >> word) inArgs = inArgs || word == "--colorspace" || word.starts_with("--colorspace=");
    return chosen || inArgs;
}

std::string colorSpaceToSet(FileFormat format, const std::vector<SettingAssignment>& settings, const std::string& readerArgs)
{
    return colorSpaceChosen(settings, readerArgs) ? std::string() : defaultColorSpace(format);
}

void decodeFrame(KelFB::FrameBufferIO& reader, const std::string& in, const OutputOptions& options, FrameSlot& slot)
{
    decodeFrame(reader, in, options.colorSpace, decodesIntoPixels(options), slot);
}

void decodeFrame(KelFB::FrameBufferIO& reader, const std::string& in, const std::string& colorSpace, bool intoPixels,
                 FrameSlot& slot)
{
    if (!colorSpace.empty()) reader.setStringAttribute("colorspace", colorSpace);
    // A fresh frame each time: no attribute of the last frame stays, and no plane maps pixels
    // that a --resize has replaced since.
    slot.frame = std::make_unique<KelFB::FrameBuffer>();
    KelFB::FBInfo info;
    if (intoPixels && frameGeometry(reader, in, slot.decoded, info))
        mapOverPixels(*slot.frame, info.width, info.height, info.dataType == KelFB::FrameBuffer::HALF, slot.pixels);
    reader.readImage(*slot.frame, in, {});
    slot.decoded = {slot.frame->width(), slot.frame->height(), slot.frame->dataType() == KelFB::FrameBuffer::HALF};
}

Publication encodeAndPublish(FrameSlot& slot, const std::string& out, const OutputOptions& options, const PublishRules& rules,
                        FrameScratch& scratch)
{
    if (options.format == FileFormat::Exr) {
        encodeExr(*slot.frame, options, exrThreads(options.threads), scratch);
        return publishFile(out, scratch.bytes, rules);
    }
    return publishImage(*slot.frame, out, options, rules, slot.pixels);
}

} // namespace ari
