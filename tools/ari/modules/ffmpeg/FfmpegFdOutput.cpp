/*
 * Connects libavformat's buffered output to a file descriptor through callbacks. The muxer writes
 * into context_, whose full buffer goes to writePacket and whose moves go to seek; both note the
 * first failure in failure_, which flushAndCheck turns into an exception. attach also routes the
 * muxer's own opening of the file to openReadBack, which reads the same descriptor with pread. The
 * descriptor is borrowed: it is neither opened nor closed here.
 */
#include "FfmpegFdOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace ari {
namespace {

constexpr int bufferSize = 1 << 20;  // a muxer's small writes reach the file in large ones
constexpr int readBackBufferSize = 1 << 16;

// The file read with pread at a position of its own: the writer's offset stays where it is.
struct ReadBack {
    int fd;
    std::int64_t position = 0;

    // Sees just what has reached the file, so bytes still in the writer's buffer are missing until
    // it is flushed. The descriptor must allow reading as well as writing.
    static int read(void* opaque, std::uint8_t* bytes, int size)
    {
        auto& self = *static_cast<ReadBack*>(opaque);
        for (;;) {
            const ssize_t done = ::pread(self.fd, bytes, static_cast<std::size_t>(size), self.position);
            if (done < 0 && errno == EINTR) continue;
            if (done < 0) return AVERROR(errno);
            if (done == 0) return AVERROR_EOF;
            self.position += done;
            return static_cast<int>(done);
        }
    }
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& self = *static_cast<ReadBack*>(opaque);
        struct stat facts {};
        // AVSEEK_SIZE asks for the length without moving; AVSEEK_FORCE is a hint and is masked
        // off. From the end, offset -100 in a file of 1000 bytes gives 900.
        if ((whence & AVSEEK_SIZE) || (whence & ~AVSEEK_FORCE) == SEEK_END) {
            if (::fstat(self.fd, &facts) != 0) return AVERROR(errno);
            if (whence & AVSEEK_SIZE) return facts.st_size;
        }
        std::int64_t position = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: position += self.position; break;
        case SEEK_END: position += facts.st_size; break;
        default: return AVERROR(EINVAL);
        }
        if (position < 0) return AVERROR(EINVAL);
        self.position = position;
        return position;
    }
};

} // namespace

FfmpegFdOutput::FfmpegFdOutput(int fd) : fd_(fd)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (buffer) context_ = avio_alloc_context(buffer, bufferSize, 1, this, nullptr, &writePacket, &seek);
    if (!context_) {
        // The destructor does not run after a throw here, so the buffer is freed by hand; av_free
        // takes null.
        av_free(buffer);
        throw std::runtime_error("cannot allocate the movie's output buffer");
    }
    context_->seekable = AVIO_SEEKABLE_NORMAL;
}

void FfmpegFdOutput::attach(AVFormatContext* format)
{
    format->pb = context_;
    // Keeps libavformat from closing a context it did not open.
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // openReadBack finds this object again through opaque, so it must outlive the format's use and
    // stay where it is.
    format->opaque = this;
    format->io_open = &openReadBack;
    format->io_close2 = &closeReadBack;
}

int FfmpegFdOutput::openReadBack(AVFormatContext* format, AVIOContext** context, const char*, int flags, AVDictionary**)
{
    // Only this file is ever opened, and only to be read: nothing else is reached by its name.
    if (flags & AVIO_FLAG_WRITE) return AVERROR(EPERM);
    auto& self = *static_cast<FfmpegFdOutput*>(format->opaque);
    auto* readBack = new (std::nothrow) ReadBack{self.fd_};
    auto* buffer = static_cast<unsigned char*>(av_malloc(readBackBufferSize));
    *context = readBack && buffer ? avio_alloc_context(buffer, readBackBufferSize, 0, readBack, &ReadBack::read, nullptr,
                                                        &ReadBack::seek)
                                  : nullptr;
    if (!*context) {
        av_free(buffer);
        delete readBack;
        return AVERROR(ENOMEM);
    }
    (*context)->seekable = AVIO_SEEKABLE_NORMAL;
    return 0;
}

int FfmpegFdOutput::closeReadBack(AVFormatContext*, AVIOContext* context)
{
    delete static_cast<ReadBack*>(context->opaque);
    // avio_context_free leaves the buffer alone, so it goes first, through the context's current
    // pointer.
    av_freep(&context->buffer);
    avio_context_free(&context);
    return 0;
}

// Does not flush: bytes not yet passed on by flushAndCheck or a full buffer are dropped.
FfmpegFdOutput::~FfmpegFdOutput()
{
    av_freep(&context_->buffer);  // avio may have replaced the buffer it was given
    avio_context_free(&context_);
}

void FfmpegFdOutput::flushAndCheck()
{
    avio_flush(context_);
    // Our own text comes first since it tells a write from a seek; neither error is cleared, so
    // later calls throw too.
    if (!failure_.empty()) throw std::runtime_error(failure_);
    if (context_->error < 0) {
        char reason[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(context_->error, reason, sizeof reason);
        throw std::runtime_error(std::string("cannot write the movie: ") + reason);
    }
}

int FfmpegFdOutput::writePacket(void* opaque, std::uint8_t* bytes, int size)
{
    auto& self = *static_cast<FfmpegFdOutput*>(opaque);
    // Nothing more is written after a failed write or seek, so no later data lands behind a gap
    // and the first cause is kept.
    if (!self.failure_.empty()) return AVERROR(EIO);
    int written = 0;
    while (written < size) {
        const ssize_t done = ::write(self.fd_, bytes + written, static_cast<std::size_t>(size - written));
        if (done < 0 && errno == EINTR) continue;
        // A write of 0 bytes counts as an I/O error; repeating it could loop without end.
        if (done <= 0) {
            const int reason = done < 0 ? errno : EIO;
            self.failure_ = std::string("cannot write the movie: ") + std::strerror(reason);
            return AVERROR(reason);
        }
        written += static_cast<int>(done);
    }
    return size;
}

std::int64_t FfmpegFdOutput::seek(void* opaque, std::int64_t offset, int whence)
{
    auto& self = *static_cast<FfmpegFdOutput*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat facts {};
        if (::fstat(self.fd_, &facts) != 0) return AVERROR(errno);
        return facts.st_size;
    }
    const off_t position = ::lseek(self.fd_, offset, whence & ~AVSEEK_FORCE);
    if (position < 0) {
        const int reason = errno;
        if (self.failure_.empty()) self.failure_ = std::string("cannot seek in the movie: ") + std::strerror(reason);
        return AVERROR(reason);
    }
    return position;
}

} // namespace ari
