#include "convert/DecodeAndPublish.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/ThreadShare.h"
#include "formats/ExrEncoder.h"
#include "formats/ImageEncoder.h"
#include "formats/PpmEncoder.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "picture/FramePixels.h"
#include "picture/OutputFormat.h"
#include "picture/PictureRendering.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

// OpenEXR's threads for one file: the frame's share, and none of the pool's for a share of one
// thread, which then compresses the file itself.
int exrThreads(int frameThreads) { return threadShare(frameThreads) > 1 ? threadShare(frameThreads) : 0; }

// EXR encodes its planes as they are where it can; every other format reads interleaved pixels,
// which the frame is then decoded into.
bool decodesIntoPixels(FileFormat format) { return format != FileFormat::Exr; }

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

int ppmBits(const FileOptions& file, const FramePixels& pixels)
{
    const std::string& type = file.sampleType.empty() ? defaultSampleType(file.format, pixels.half) : file.sampleType;
    return type == "uint8" ? 8 : 16;
}

Publication publishImage(const KelFB::FrameBuffer& frame, const std::string& out, const PictureOptions& picture,
                         const FileOptions& file, const PublishRules& rules, FramePixels& pixels)
{
    const bool carried = picture.keepOrientation && carriesOrientation(file.format);
    const std::vector<std::uint16_t> reviewed = renderPicture(frame, !carried, picture, pixels);
    if (file.format != FileFormat::Ppm)
        return publishFile(out,
                           encodeImageFile(frame, pixels, reviewed, carried ? tiffOrientation(frame) : 1,
                                           std::filesystem::path(out).filename().string(), file, picture),
                           rules);
    const int bits = ppmBits(file, pixels);
    if (bits == 8 || !reviewed.empty() || pixels.half)
        return publishFile(out, encodePpm(pixels, reviewed, bits, picture.threads), rules);
    // 16-bit codes as decoded: the file is its header and these very samples, big-endian, written
    // where the file's bytes lie.
    const int threads = threadShare(picture.threads);
    return publishFilled(out, ppm16FileSize(pixels), threads, [&](std::span<unsigned char> bytes) { writePpm16(pixels, bytes, threads); }, rules);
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

void decodeFrame(KelFB::FrameBufferIO& reader, const std::string& in, const PictureOptions& picture, FileFormat format,
                 FrameSlot& slot)
{
    decodeFrame(reader, in, picture.colorSpace, decodesIntoPixels(format), slot);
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

Publication encodeAndPublish(FrameSlot& slot, const std::string& out, const PictureOptions& picture, const FileOptions& file,
                             const PublishRules& rules, FrameScratch& scratch)
{
    if (file.format == FileFormat::Exr) {
        encodeExr(*slot.frame, file, exrThreads(picture.threads), scratch);
        return publishFile(out, scratch.bytes, rules);
    }
    return publishImage(*slot.frame, out, picture, file, rules, slot.pixels);
}

} // namespace ari
