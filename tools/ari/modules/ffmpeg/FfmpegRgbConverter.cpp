/*
 * Sets up one libswscale context per frame size, target format and matrix, then feeds it one RGB
 * picture at a time. The constructor does all the work that can be done once; convert() wraps the
 * caller's pixels in the reused source frame and runs the context. Both handles belong to the
 * object. That shared source frame is rewritten by each call, so calls on one converter must not
 * overlap.
 */
#include "FfmpegRgbConverter.h"

#include <stdexcept>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "FfmpegLog.h"

namespace ari {
namespace {

// FULL_CHR_H_INP: chroma from every pixel, filtered, not from averaged pairs; ACCURATE_RND: no
// dithering shortcut in the 16-bit paths.
constexpr int conversionFlags = SWS_BICUBIC | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INP;

void setOption(SwsContext* context, const char* name, long long value)
{
    checkFfmpeg(av_opt_set_int(context, name, value, 0), std::string("cannot set the colour conversion's ") + name);
}

// The caller's frame is wrapped, not copied: swscale references its source.
void keepNothing(void*, std::uint8_t*) {}

} // namespace

FfmpegRgbConverter::FfmpegRgbConverter(int width, int height, AVPixelFormat target, VideoMatrix matrix, int threads)
    : width_(width), height_(height)
{
    context_ = sws_alloc_context();
    source_ = av_frame_alloc();
    if (!context_ || !source_) {
        // Either allocation may have succeeded; both free functions accept null, so one path
        // serves both cases.
        sws_freeContext(context_);
        av_frame_free(&source_);
        throw std::runtime_error("cannot allocate the movie's colour conversion");
    }
    try {
        // Sizes, formats, flags and thread count have to be in place before sws_init_context reads
        // them.
        setOption(context_, "srcw", width);
        setOption(context_, "srch", height);
        setOption(context_, "src_format", AV_PIX_FMT_RGB48);
        setOption(context_, "dstw", width);
        setOption(context_, "dsth", height);
        setOption(context_, "dst_format", target);
        setOption(context_, "sws_flags", conversionFlags);
        setOption(context_, "threads", threads);
        checkFfmpeg(sws_init_context(context_, nullptr, nullptr), "cannot set up the movie's colour conversion");
        const int* coefficients = sws_getCoefficients(matrix == VideoMatrix::Bt709 ? SWS_CS_ITU709 : SWS_CS_BT2020);
        constexpr int unit = 1 << 16;  // brightness 0, contrast and saturation 1 in 16.16
        // Returns -1, no error code, when the pair of formats takes no matrix.
        if (sws_setColorspaceDetails(context_, coefficients, 1, coefficients, 0, 0, unit, unit) < 0)
            throw std::runtime_error("libswscale cannot set the movie's Y'CbCr matrix and range");
    } catch (...) {
        // The destructor does not run for a constructor that throws, so the handles are released
        // here.
        sws_freeContext(context_);
        av_frame_free(&source_);
        throw;
    }
}

FfmpegRgbConverter::~FfmpegRgbConverter()
{
    sws_freeContext(context_);
    av_frame_free(&source_);
}

void FfmpegRgbConverter::convert(const std::uint16_t* rgb, AVFrame* converted)
{
    // Unreferencing also resets format and size to their defaults, hence they are set again for
    // each frame.
    av_frame_unref(source_);
    source_->format = AV_PIX_FMT_RGB48;
    source_->width = width_;
    source_->height = height_;
    // Rows are packed without padding: 1920 pixels take 1920 * 3 * 2 = 11520 bytes.
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3 * sizeof(std::uint16_t);
    auto* bytes = reinterpret_cast<std::uint8_t*>(const_cast<std::uint16_t*>(rgb));  // only read
    // With a null callback libavutil would free the caller's pixels itself when the last reference
    // goes.
    source_->buf[0] = av_buffer_create(bytes, rowBytes * static_cast<std::size_t>(height_), &keepNothing, nullptr,
                                       AV_BUFFER_FLAG_READONLY);
    if (!source_->buf[0]) throw std::runtime_error("cannot wrap a movie frame for its colour conversion");
    source_->data[0] = bytes;
    source_->linesize[0] = static_cast<int>(rowBytes);
    const int code = sws_scale_frame(context_, converted, source_);
    // Dropped before the result is checked, so that a failure does not leave the frame pointing at
    // the caller's memory.
    av_frame_unref(source_);
    checkFfmpeg(code, "cannot convert a movie frame to Y'CbCr");
}

} // namespace ari
