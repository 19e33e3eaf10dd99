/*
 * Opens an ARRIRAW file for OpenImageIO and hands out its pixels, either decoded straight into the
 * caller's memory or copied from a cached frame. A successful open leaves a configured reader, the
 * file name, the image description and a scene scale behind, and the reads depend on all four.
 * Each read first asks whether its buffer can take the decode directly; if not, it falls back to
 * the cached frame, which the first such read makes. The cached frame and its error text are
 * shared between threads under one mutex, and closing clears everything for the next open.
 * Exceptions from the reader are turned into an error message and a false result at the public
 * calls.
 */
#include "AriInput.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

#include "DecoderThreads.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "ReaderHints.h"
#include "readerhost/ColorTags.h"
#include "ScanlineCopy.h"
#include "SceneScale.h"
#include "SpecMetadata.h"

namespace arioiio {
namespace {

// Brace initialisation leaves out a terminating zero, so sizeof is exactly the four bytes that
// valid_file reads and compares.
constexpr char magic[4] = {'A', 'R', 'R', 'I'};

// OpenImageIO's own cap on the memory one image may take (0: no cap).
void checkImageSize(const OIIO::ImageSpec& imageSpec)
{
    // Stays 0, meaning no cap, when the attribute cannot be read.
    int limitMB = 0;
    OIIO::getattribute("limits:imagesize_MB", limitMB);
    // Each factor is widened before multiplying, so a large frame cannot wrap in 32 bits. A
    // 4448x3096 frame of three 16-bit channels takes 82,626,048 bytes, which the message shows as
    // 78 MB because the shift rounds down.
    const std::uint64_t bytes = std::uint64_t(imageSpec.width) * std::uint64_t(imageSpec.height) * std::uint64_t(imageSpec.nchannels) *
                                imageSpec.format.size();
    if (limitMB > 0 && bytes > std::uint64_t(limitMB) << 20)
        throw std::length_error("the decoded frame (" + std::to_string(imageSpec.width) + "x" + std::to_string(imageSpec.height) +
                                ") needs " + std::to_string(bytes >> 20) + " MB, more than limits:imagesize_MB (" +
                                std::to_string(limitMB) + " MB)");
}

void checkProbe(const KelFB::FBInfo& info)
{
    // Later code counts on this: strides are worked out as two bytes per sample, and the in-place
    // decode maps exactly three planes.
    const bool sixteenBit = info.dataType == KelFB::FrameBuffer::USHORT || info.dataType == KelFB::FrameBuffer::HALF;
    if (info.width <= 0 || info.height <= 0 || info.numChannels != 3 || !sixteenBit)
        throw std::runtime_error("the reader's probe reports a " + std::to_string(info.width) + "x" +
                                 std::to_string(info.height) + " frame of " + std::to_string(info.numChannels) +
                                 " channels of type " + std::to_string(int(info.dataType)) +
                                 ", not three 16-bit channels");
}

float sceneScaleOf(KelFB::FrameBuffer::DataType type, const KelFB::FrameBuffer& attributes)
{
    // A scale of 1 marks samples that go out unchanged; frameType, decodeInPlace and copyScanlines
    // all work from this value.
    return scaledToScene(type, attributes) ? static_cast<float>(readerhost::sceneExposureScale(attributes)) : 1.0f;
}

bool isDebayerFast(const KelFB::FrameBufferIO& reader) { return reader.getStringAttribute("debayer") == "fast"; }

} // namespace

AriInput::~AriInput() { close(); }

int AriInput::supports(OIIO::string_view) const { return 0; }

bool AriInput::valid_file(const std::string& filename) const
{
    try {
        std::ifstream file(filename, std::ios::binary);
        char start[sizeof magic] = {};
        // A missing file or one shorter than four bytes fails the read, so the comparison is not
        // reached and the answer is false.
        return file.read(start, sizeof start) && std::memcmp(start, magic, sizeof magic) == 0;
    } catch (...) {
        return false;
    }
}

bool AriInput::open(const std::string& name, OIIO::ImageSpec& newspec)
{
    return open(name, newspec, OIIO::ImageSpec());
}

bool AriInput::open(const std::string& name, OIIO::ImageSpec& newspec, const OIIO::ImageSpec& config)
{
    try {
        // Opening again on the same object must start from nothing: a frame or error kept from the
        // previous file would otherwise be served for the new one.
        close();
        openOrThrow(name, config);
        // The caller's spec is written on success alone; after a failure it keeps its old
        // contents.
        newspec = m_spec;
        return true;
    } catch (const std::exception& error) {
        errorfmt("{}", error.what());
    } catch (...) {
        errorfmt("{}: unknown failure in the ARRIRAW reader", name);
    }
    // openOrThrow may already have stored the reader and the spec when a fast decode fails, so the
    // half-open state is cleared here.
    close();
    return false;
}

void AriInput::openOrThrow(const std::string& name, const OIIO::ImageSpec& config)
{
    Reader reader = createReader();
    useOpenImageIOThreads(*reader);
    // Hints go in before the probe because the probe reports the frame as the current settings
    // would make it; confirmHints then checks them against the metadata that came back.
    const HintsToConfirm hints = applyHints(*reader, config);
    KelFB::FBInfo info;
    reader->getImageInfo(name, info);
    confirmHints(hints, info.metadata);
    checkProbe(info);
    m_spec = probedSpec(info);
    sceneScale_ = sceneScaleOf(info.dataType, info.metadata);
    checkImageSize(m_spec);
    // The members take over the reader and name only once the probe has passed its checks.
    // decodeFrame below needs both.
    reader_ = std::move(reader);
    filename_ = name;

    // The fast debayer delivers the whole sensor area in 16-bit integers whatever the probe says,
    // so its frame is made now and describes itself.
    if (isDebayerFast(*reader_)) {
        // The spec still describes the probe's frame, so matching against it is turned off; three
        // 16-bit planes are still required. Because the frame stays cached, later reads copy from
        // it and decodesInPlace answers false.
        frame_ = decodeFrame(false);
        const KelFB::FrameBuffer& frame = *frame_;
        m_spec = frameFields(frame.width(), frame.height(), frame.dataType(), frame.pixelAspectRatio(),
                           frame.orientation(), frame);
        // The scale and the size limit are worked out again, as the frame's type and dimensions
        // may differ from the probe's.
        sceneScale_ = sceneScaleOf(frame.dataType(), frame);
        checkImageSize(m_spec);
    }
}

bool AriInput::close()
{
    // The mutex is not recursive, so no member may call close while holding it.
    std::lock_guard lock(decodeMutex_);
    frame_.reset();
    decodeError_.clear();
    reader_.reset();
    filename_.clear();
    sceneScale_ = 1.0f;
    m_spec = OIIO::ImageSpec();
    return true;
}

// The sample type the reader delivers for this header: half floats as they are, or 16-bit
// integers (also those that go out as half floats of scene exposure).
KelFB::FrameBuffer::DataType AriInput::frameType() const
{
    // A half-float spec has two sources, and the scale tells them apart: with scale 1 the reader
    // itself delivers HALF, while with scale 6, say, it delivers USHORT that is multiplied into
    // half floats afterwards.
    const bool halfOut = m_spec.format == OIIO::TypeHalf && sceneScale_ == 1.0f;
    return halfOut ? KelFB::FrameBuffer::HALF : KelFB::FrameBuffer::USHORT;
}

void AriInput::checkFrame(const KelFB::FrameBuffer& frame, bool matchSpec) const
{
    const bool sixteenBit =
        frame.dataType() == KelFB::FrameBuffer::USHORT || frame.dataType() == KelFB::FrameBuffer::HALF;
    const bool sameType = frame.dataType() == frameType();
    const bool sameSize = frame.width() == m_spec.width && frame.height() == m_spec.height;
    // The plane count and sample width are tested even without matchSpec, since the row copy
    // relies on them; size and type count only when the spec is already final.
    if (frame.numPlanes() != 3 || !sixteenBit || (matchSpec && !(sameType && sameSize)))
        throw std::runtime_error(filename_ + ": the decoded frame (" + std::to_string(frame.width()) + "x" +
                                 std::to_string(frame.height()) + ", " + std::to_string(frame.numPlanes()) +
                                 " planes) is not what the probe reported");
}

std::unique_ptr<KelFB::FrameBuffer> AriInput::decodeFrame(bool matchSpec) const
{
    auto frame = std::make_unique<KelFB::FrameBuffer>();
    reader_->readImage(*frame, filename_, KelFB::FrameBufferIO::ReadRequest{});
    checkFrame(*frame, matchSpec);
    return frame;
}

bool AriInput::decodesInPlace(OIIO::TypeDesc format, const void* data, OIIO::stride_t xstride,
                              OIIO::stride_t ystride) const
{
    // TypeUnknown asks for native samples; another type needs a conversion that the in-place
    // decode does not do.
    if (format != OIIO::TypeUnknown && format != m_spec.format) return false;
    // Planes need 16-bit aligned samples and a pixel step that fits an int; any other buffer
    // (an odd address, a huge or negative stride) goes through OpenImageIO's own copy.
    const OIIO::stride_t pixelBytes = OIIO::stride_t(m_spec.nchannels) * 2;
    // With three channels pixelBytes is 6, so packed RGB (xstride 6) and RGB inside a four-sample
    // pixel (xstride 8) both pass, and a 100-pixel packed row needs a ystride of at least 600. The
    // tests run in this order so that xstride is known to be positive and bounded before it is
    // multiplied by the width.
    const bool planesFit = reinterpret_cast<std::uintptr_t>(data) % 2 == 0 && xstride >= pixelBytes &&
                           xstride / 2 <= std::numeric_limits<int>::max() && xstride % 2 == 0 &&
                           ystride % 2 == 0 && ystride >= xstride * OIIO::stride_t(m_spec.width);
    std::lock_guard lock(decodeMutex_);
    // An earlier frame is reused rather than decoded again, and an earlier failure goes to
    // decodedFrame, which repeats its message.
    return reader_ && !frame_ && decodeError_.empty() && planesFit;
}

void AriInput::decodeInPlace(void* data, OIIO::stride_t xstride, OIIO::stride_t ystride) const
{
    auto* origin = static_cast<unsigned char*>(data);
    KelFB::FrameBuffer frame;
    // R, G and B start one 16-bit sample apart. The row stride is given in bytes but the pixel
    // step in samples, so an xstride of 6 becomes a step of 3.
    frame.mapPlanar(m_spec.width, m_spec.height, {"R", "G", "B"}, frameType(), KelFB::FrameBuffer::TOPLEFT,
                    {origin, origin + 2, origin + 4}, static_cast<std::size_t>(ystride), static_cast<int>(xstride / 2));
    reader_->readImage(frame, filename_, KelFB::FrameBufferIO::ReadRequest{});
    checkFrame(frame, true);
    // A reader that restructured to other planes left the caller's buffer unfilled.
    if (frame.pixels() != origin || frame.pixelStep() != xstride / 2)
        throw std::runtime_error(filename_ + ": the reader did not decode into the caller's buffer");
    // The buffer holds 16-bit integers at this point, though the spec promises half floats. Both
    // are two bytes wide, so the scaling can overwrite them where they lie.
    if (sceneScale_ != 1.0f) scaleToSceneInPlace(data, m_spec.width, m_spec.height, 3, xstride, ystride, sceneScale_);
}

const KelFB::FrameBuffer* AriInput::decodedFrame()
{
    // Held through the whole decode: threads arriving meanwhile wait, then find the frame or the
    // error already set. The returned pointer lasts until close, which a new open also calls.
    std::lock_guard lock(decodeMutex_);
    if (!frame_ && decodeError_.empty()) {
        try {
            // Thrown inside the try so that it is stored and reported like a failed decode.
            if (!reader_) throw std::runtime_error("no file is open");
            frame_ = decodeFrame(true);
        } catch (const std::exception& error) {
            decodeError_ = error.what();
        } catch (...) {
            decodeError_ = filename_ + ": unknown failure in the ARRIRAW reader";
        }
    }
    if (!frame_) errorfmt("{}", decodeError_);
    return frame_.get();
}

bool AriInput::read_image(int subimage, int miplevel, int chbegin, int chend, OIIO::TypeDesc format, void* data,
                          OIIO::stride_t xstride, OIIO::stride_t ystride, OIIO::stride_t zstride,
                          OIIO::ProgressCallback progress_callback, void* progress_callback_data)
{
    const bool whole = subimage == 0 && miplevel == 0 && chbegin == 0 && chend == m_spec.nchannels && data;
    OIIO::stride_t xs = xstride, ys = ystride, zs = zstride;
    // Works on copies, turning automatic strides into real ones: 6 and 600 bytes for a 100-pixel
    // row of three 16-bit channels. The base class still receives the caller's original values.
    // Using the native format here is right because decodesInPlace refuses any other.
    OIIO::ImageSpec::auto_stride(xs, ys, zs, m_spec.format, m_spec.nchannels, m_spec.width, m_spec.height);
    if (!whole || !decodesInPlace(format, data, xs, ys))
        return OIIO::ImageInput::read_image(subimage, miplevel, chbegin, chend, format, data, xstride, ystride,
                                            zstride, progress_callback, progress_callback_data);
    try {
        decodeInPlace(data, xs, ys);
        // The decode is a single step, so progress is reported once, at its end, and the
        // callback's answer is not used.
        if (progress_callback) progress_callback(progress_callback_data, 1.0f);
        return true;
    } catch (const std::exception& error) {
        errorfmt("{}", error.what());
    } catch (...) {
        errorfmt("{}: unknown failure in the ARRIRAW reader", filename_);
    }
    return false;
}

bool AriInput::read_native_scanline(int subimage, int miplevel, int y, int z, void* data)
{
    return read_native_scanlines(subimage, miplevel, y, y + 1, z, 0, m_spec.nchannels, data);
}

bool AriInput::read_native_scanlines(int subimage, int miplevel, int ybegin, int yend, int z, void* data)
{
    return read_native_scanlines(subimage, miplevel, ybegin, yend, z, 0, m_spec.nchannels, data);
}

bool AriInput::read_native_scanlines(int subimage, int miplevel, int ybegin, int yend, int z, int chbegin, int chend,
                                     void* data)
{
    try {
        // An empty row range (ybegin equal to yend) is accepted, but an empty channel range is
        // refused.
        if (subimage != 0 || miplevel != 0 || z != 0 || ybegin < 0 || ybegin > yend || yend > m_spec.height ||
            chbegin < 0 || chbegin >= chend || chend > m_spec.nchannels) {
            errorfmt("ari: no scanlines {}..{} of channels {}..{} in subimage {} level {} z {} of a {}x{} frame",
                     ybegin, yend, chbegin, chend, subimage, miplevel, z, m_spec.width, m_spec.height);
            return false;
        }
        const bool whole = ybegin == 0 && yend == m_spec.height && chbegin == 0 && chend == m_spec.nchannels;
        const auto pixelBytes = OIIO::stride_t(m_spec.nchannels) * 2;
        // Native rows are packed, so the strides follow from the spec alone. A part of the rows or
        // channels does not qualify and is copied from the cached frame.
        if (whole && decodesInPlace(OIIO::TypeUnknown, data, pixelBytes, pixelBytes * m_spec.width)) {
            decodeInPlace(data, pixelBytes, pixelBytes * m_spec.width);
            return true;
        }
        const KelFB::FrameBuffer* frame = decodedFrame();
        // decodedFrame has already reported the error, so nothing is added here.
        if (!frame) return false;
        // The scale is applied while copying; the cached frame keeps the reader's own samples, so
        // repeated reads of a row give the same values.
        copyScanlines(*frame, ybegin, yend, chbegin, chend, sceneScale_, data);
        return true;
    } catch (const std::exception& error) {
        errorfmt("{}", error.what());
    } catch (...) {
        errorfmt("ari: unknown failure while reading scanlines");
    }
    return false;
}

} // namespace arioiio
