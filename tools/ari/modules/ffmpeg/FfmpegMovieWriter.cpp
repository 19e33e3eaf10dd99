// ari_ffmpeg.so: a movie encoded and muxed by libavcodec and libavformat into the caller's
// file descriptor, behind the C entry points of MovieWriterEntry.h.
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/timecode.h>
}

#include "base/ModuleBoundary.h"
#include "FfmpegCodecChoice.h"
#include "FfmpegFdOutput.h"
#include "FfmpegLog.h"
#include "FfmpegRgbConverter.h"
#include "movie/MovieWriterEntry.h"

namespace ari {
namespace {

// The short names by which libavformat finds its muxers; with no file name given, this alone picks
// the format.
const char* muxerName(MovieContainer container)
{
    switch (container) {
    case MovieContainer::Mov: return "mov";
    case MovieContainer::Mxf: return "mxf";
    case MovieContainer::Mp4: return "mp4";
    }
    return "mov";
}

// The two P3 codes differ in white point: SMPTE 431 has the DCI white, SMPTE 432 has D65.
AVColorPrimaries primariesCode(VideoPrimaries primaries)
{
    switch (primaries) {
    case VideoPrimaries::Unspecified: return AVCOL_PRI_UNSPECIFIED;
    case VideoPrimaries::Bt709: return AVCOL_PRI_BT709;
    case VideoPrimaries::Bt2020: return AVCOL_PRI_BT2020;
    case VideoPrimaries::DciP3: return AVCOL_PRI_SMPTE431;
    case VideoPrimaries::DisplayP3: return AVCOL_PRI_SMPTE432;
    }
    return AVCOL_PRI_UNSPECIFIED;
}

AVColorTransferCharacteristic transferCode(VideoTransfer transfer)
{
    switch (transfer) {
    case VideoTransfer::Unspecified: return AVCOL_TRC_UNSPECIFIED;
    case VideoTransfer::Bt709: return AVCOL_TRC_BT709;
    case VideoTransfer::Bt2020Ten: return AVCOL_TRC_BT2020_10;
    }
    return AVCOL_TRC_UNSPECIFIED;
}

// There is no unspecified result: whatever is not BT.709 is tagged BT.2020 non-constant luminance.
AVColorSpace matrixCode(VideoMatrix matrix)
{
    return matrix == VideoMatrix::Bt709 ? AVCOL_SPC_BT709 : AVCOL_SPC_BT2020_NCL;
}

struct FormatFree {
    void operator()(AVFormatContext* format) const { avformat_free_context(format); }
};
// FFmpeg's free functions for the codec, frame and packet take the pointer's address and null it;
// here that is the deleter's own copy, as unique_ptr drops its pointer itself.
struct CodecFree {
    void operator()(AVCodecContext* codec) const { avcodec_free_context(&codec); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// av_dict_set and avcodec_open2 take the dictionary's address.
struct OwnedDictionary {
    // avcodec_open2 swaps in a dictionary of the leftovers, and the destructor frees whichever is
    // held at the end.
    AVDictionary* entries = nullptr;
    ~OwnedDictionary() { av_dict_free(&entries); }
};

// A tag's text as players show it: each control character (C0, DEL, and C1 as UTF-8) becomes a
// space, for a tag's text is never a terminal's or a parser's instruction.
std::string tagText(const std::string& text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        if (byte < 0x20 || byte == 0x7f || c1) {
            shown += ' ';
            if (c1) ++i;
        } else {
            shown += text[i];
        }
    }
    return shown;
}

// Returns its argument, so an allocation can be tested and handed to its owner in one expression.
template <class T>
T* checkedAllocation(T* allocated, const char* what)
{
    if (!allocated) throw std::runtime_error(std::string("cannot allocate the movie's ") + what);
    return allocated;
}

// One movie from header to trailer. The constructor leaves a written header, each write adds a
// frame and finish writes the trailer; the destructor just frees, so a movie closed without finish
// has no trailer.
class FfmpegMovieWriter {
public:
    FfmpegMovieWriter(const MovieSettings& settings, int fd);
    // After a failure the encoder's state is not trusted again: later calls throw its reason.
    void write(const std::uint16_t* rgb, std::size_t count)
    {
        // Tested outside guarded: a wrong count has not touched the encoder, so it does not spoil
        // the movie for later frames.
        checkFrameSize(count);
        guarded([&] { writeFrame(rgb); });
    }
    void finish() { guarded([&] { flushAndFinish(); }); }

private:
    template <class Work>
    void guarded(Work&& work);
    void checkFrameSize(std::size_t count) const;
    void writeFrame(const std::uint16_t* rgb);
    void flushAndFinish();
    void openMuxer();
    void setMetadata(const char* name, const std::string& value);
    void openEncoder();
    void addStream();
    void checkTimeCode() const;
    // Throws the output's own failure, else FFmpeg's for a negative `code`.
    void checkWritten(int code, const char* what);
    AVFrame* nextFrame();
    // Sends `frame` (null: the end) to the encoder and muxes every packet it has ready.
    void encode(const AVFrame* frame);

    MovieSettings settings_;
    const FfmpegCodecChoice& choice_;
    // Declared before format_, hence destroyed after it: the format points into this object.
    FfmpegFdOutput output_;
    std::unique_ptr<AVFormatContext, FormatFree> format_;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    AVStream* stream_ = nullptr;
    std::unique_ptr<FfmpegRgbConverter> converter_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    long frames_ = 0;
    bool finished_ = false;
    std::string failure_;  // the first failure of write or finish
};

// Runs one step and keeps the message of the first failure. The test stands before the try, so
// repeated calls give that first reason instead of wrapping it again and again.
template <class Work>
void FfmpegMovieWriter::guarded(Work&& work)
{
    if (!failure_.empty()) throw std::runtime_error("the movie failed before: " + failure_);
    try {
        work();
    } catch (const std::exception& error) {
        failure_ = error.what();
        throw;
    }
}

// The order matters: the muxer's flags decide how the encoder is opened, the stream copies its
// parameters from the opened encoder, and the header needs the finished stream. On a throw the
// members built so far free themselves; the caller's descriptor stays open.
FfmpegMovieWriter::FfmpegMovieWriter(const MovieSettings& settings, int fd)
    : settings_(settings), choice_(ffmpegCodecChoice(settings.codec)), output_(fd)
{
    checkMovieSettings(settings_);
    openMuxer();
    openEncoder();
    addStream();
    converter_ = std::make_unique<FfmpegRgbConverter>(settings_.width, settings_.height, choice_.pixelFormat,
                                                      settings_.color.matrix, settings_.threads);
    frame_.reset(checkedAllocation(av_frame_alloc(), "frame"));
    packet_.reset(checkedAllocation(av_packet_alloc(), "packet"));
    checkWritten(avformat_write_header(format_.get(), nullptr), "cannot write the movie's header");
}

void FfmpegMovieWriter::openMuxer()
{
    AVFormatContext* format = nullptr;
    const int code = avformat_alloc_output_context2(&format, nullptr, muxerName(settings_.container), nullptr);
    if (code < 0 || !format) throw ffmpegFailure("cannot start the movie", code);
    format_.reset(format);
    output_.attach(format_.get());
    // For review on the web: the index before the frames, so that a player starts before the
    // whole file is loaded. The muxer moves the frames up once the index is written.
    if (settings_.container == MovieContainer::Mp4)
        checkFfmpeg(av_opt_set(format_->priv_data, "movflags", "+faststart", 0), "cannot ask for the index first");
    // QuickTime writes a time code track, MXF its time code component, from this tag.
    if (!settings_.timeCode.empty()) {
        checkTimeCode();
        setMetadata("timecode", settings_.timeCode);
    }
    if (!settings_.title.empty()) setMetadata("title", settings_.title);
}

void FfmpegMovieWriter::setMetadata(const char* name, const std::string& value)
{
    checkFfmpeg(av_dict_set(&format_->metadata, name, tagText(value).c_str(), 0), std::string("cannot set the movie's ") + name);
}

void FfmpegMovieWriter::openEncoder()
{
    const AVCodec* encoder = avcodec_find_encoder_by_name(choice_.encoder);
    if (!encoder) throw std::runtime_error(std::string("this FFmpeg has no encoder ") + choice_.encoder);
    codec_.reset(checkedAllocation(avcodec_alloc_context3(encoder), "encoder"));
    AVCodecContext& codec = *codec_;
    codec.width = settings_.width;
    codec.height = settings_.height;
    codec.pix_fmt = choice_.pixelFormat;
    // One tick is one frame, the rate turned over: 24000/1001 fps gives a tick of 1001/24000 s.
    codec.time_base = AVRational{settings_.rateDenominator, settings_.rateNumerator};
    codec.framerate = AVRational{settings_.rateNumerator, settings_.rateDenominator};
    codec.sample_aspect_ratio = AVRational{1, 1};
    codec.profile = choice_.profile;
    codec.color_primaries = primariesCode(settings_.color.primaries);
    codec.color_trc = transferCode(settings_.color.transfer);
    codec.colorspace = matrixCode(settings_.color.matrix);
    // Limited range, for 10 bits luma 64..940; nextFrame gives each frame the same tag.
    codec.color_range = AVCOL_RANGE_MPEG;
    codec.thread_count = settings_.threads;  // 0: FFmpeg takes every hardware thread
    // Such containers keep the codec's parameter sets in the file header; the flag must be set
    // before avcodec_open2, which produces them.
    if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    OwnedDictionary options;
    setFfmpegCodecOptions(settings_, &codec, &options.entries);
    const std::string encoderName = std::string("the ") + movieCodecName(settings_.codec) + " encoder";
    checkFfmpeg(avcodec_open2(&codec, encoder, &options.entries), "cannot open " + encoderName);
    // avcodec_open2 leaves the options it did not take: a setting that would be silently lost.
    if (const AVDictionaryEntry* unused = av_dict_get(options.entries, "", nullptr, AV_DICT_IGNORE_SUFFIX))
        throw std::runtime_error(encoderName + " has no option " + unused->key);
}

// Needs the opened encoder, as the codec's extra data may be there only after avcodec_open2. The
// stream's time base is a wish: avformat_write_header may change it.
void FfmpegMovieWriter::addStream()
{
    stream_ = checkedAllocation(avformat_new_stream(format_.get(), nullptr), "stream");
    checkFfmpeg(avcodec_parameters_from_context(stream_->codecpar, codec_.get()), "cannot describe the movie's stream");
    stream_->time_base = codec_->time_base;
    stream_->avg_frame_rate = codec_->framerate;
    stream_->r_frame_rate = codec_->framerate;
    stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
}

// The parsed value is thrown away: the tag carries the text, and this just makes a bad one fail
// with a clear reason before encoding.
void FfmpegMovieWriter::checkTimeCode() const
{
    AVTimecode parsed{};
    const AVRational rate{settings_.rateNumerator, settings_.rateDenominator};
    checkFfmpeg(av_timecode_init_from_string(&parsed, rate, settings_.timeCode.c_str(), nullptr),
                "the time code " + settings_.timeCode + " does not fit the frame rate");
}

// The output is tested first, even for a good code: a muxer may hide a failed write, and the
// system's reason, such as a full disk, says more than FFmpeg's. It also empties the output buffer
// each time.
void FfmpegMovieWriter::checkWritten(int code, const char* what)
{
    output_.flushAndCheck();
    checkFfmpeg(code, what);
}

AVFrame* FfmpegMovieWriter::nextFrame()
{
    // The encoder may still hold the last frame's buffers: this one gets its own.
    AVFrame* frame = frame_.get();
    // Gives up the old buffers and resets the fields, so format and size are set again before
    // av_frame_get_buffer, which sizes the planes from them.
    av_frame_unref(frame);
    frame->format = choice_.pixelFormat;
    frame->width = settings_.width;
    frame->height = settings_.height;
    checkFfmpeg(av_frame_get_buffer(frame, 0), "cannot allocate a movie frame");
    frame->color_primaries = codec_->color_primaries;
    frame->color_trc = codec_->color_trc;
    frame->colorspace = codec_->colorspace;
    frame->color_range = codec_->color_range;
    // In ticks of the codec's time base: at 25 fps frame 50 is at 2 s.
    frame->pts = frames_;
    return frame;
}

void FfmpegMovieWriter::checkFrameSize(std::size_t count) const
{
    // Widened before multiplying, so the product is not limited to int; 1920x1080 takes 6220800
    // codes.
    const std::size_t expected = static_cast<std::size_t>(settings_.width) * static_cast<std::size_t>(settings_.height) * 3;
    if (count != expected)
        throw std::runtime_error("a movie frame of " + std::to_string(count) + " codes, not " + std::to_string(expected) +
                                 " (" + std::to_string(settings_.width) + "x" + std::to_string(settings_.height) + " RGB)");
}

void FfmpegMovieWriter::writeFrame(const std::uint16_t* rgb)
{
    if (finished_) throw std::runtime_error("a frame after the movie was finished");
    // Clears the line an earlier call left, so that a failure here reports its own cause.
    captureFfmpegLog();
    AVFrame* frame = nextFrame();
    converter_->convert(rgb, frame);
    encode(frame);
    ++frames_;
}

void FfmpegMovieWriter::encode(const AVFrame* frame)
{
    // Each call empties the encoder below, so it can take a new frame here and does not answer
    // EAGAIN.
    checkFfmpeg(avcodec_send_frame(codec_.get(), frame), "cannot encode a movie frame");
    for (;;) {
        const int code = avcodec_receive_packet(codec_.get(), packet_.get());
        // EAGAIN: the encoder wants more frames first, usual while it looks ahead; EOF: the end
        // was sent and the last packet is out.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) break;
        if (code < 0) throw ffmpegFailure("cannot encode a movie frame", code);
        // The muxer may have chosen its own time base: with 1/12800, tick 1 at 25 fps becomes 512.
        av_packet_rescale_ts(packet_.get(), codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        // Takes the packet's data.
        checkWritten(av_interleaved_write_frame(format_.get(), packet_.get()), "cannot write a movie frame");
    }
}

void FfmpegMovieWriter::flushAndFinish()
{
    // A second finish does nothing; the encoder accepts the end only once.
    if (finished_) return;
    captureFfmpegLog();
    // Null starts the draining: packets held back for reordering or look-ahead come out before the
    // trailer, which needs them all.
    encode(nullptr);
    checkWritten(av_write_trailer(format_.get()), "cannot finish the movie");
    finished_ = true;
}

} // namespace
} // namespace ari

// The module's entry points (MovieWriterEntry.h).
extern "C" __attribute__((visibility("default"))) int ariMovieOpen(const ari::MovieSettings* settings, int fd,
                                                                    void** writer, char* error, std::size_t errorSize)
{
    // *writer is set only when the constructor succeeds; after a failure there is nothing to
    // close.
    return ari::errorsAsText(error, errorSize, [&] {
        ari::captureFfmpegLog();
        *writer = new ari::FfmpegMovieWriter(*settings, fd);
    });
}

extern "C" __attribute__((visibility("default"))) int ariMovieWrite(void* writer, const std::uint16_t* rgb,
                                                                     std::size_t count, char* error,
                                                                     std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize,
                             [&] { static_cast<ari::FfmpegMovieWriter*>(writer)->write(rgb, count); });
}

extern "C" __attribute__((visibility("default"))) int ariMovieFinish(void* writer, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { static_cast<ari::FfmpegMovieWriter*>(writer)->finish(); });
}

extern "C" __attribute__((visibility("default"))) void ariMovieClose(void* writer)
{
    // Frees without finishing, also after a failure; null is allowed, and the descriptor stays the
    // caller's to close.
    delete static_cast<ari::FfmpegMovieWriter*>(writer);
}
