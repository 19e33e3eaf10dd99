/*
 * Lets an FFmpeg muxer write to a file descriptor that stays the caller's: it is not closed here.
 * The muxer fills the context's buffer, and libavformat calls writePacket and seek with this
 * object as the opaque pointer. Both record the first failure as text, and flushAndCheck turns it
 * into an exception once the buffer is flushed.
 */
#include "FfmpegFdOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace ari {
namespace {

constexpr int bufferSize = 1 << 20;  // a muxer's small writes reach the file in large ones

} // namespace

FfmpegFdOutput::FfmpegFdOutput(int fd) : fd_(fd)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    if (buffer) context_ = avio_alloc_context(buffer, bufferSize, 1, this, nullptr, &writePacket, &seek);
    // One test covers both failed allocations. The destructor does not run when a constructor
    // throws, so the buffer is freed here; av_free accepts null.
    if (!context_) {
        av_free(buffer);
        throw std::runtime_error("cannot allocate the movie's output buffer");
    }
    context_->seekable = AVIO_SEEKABLE_NORMAL;
}

FfmpegFdOutput::~FfmpegFdOutput()
{
    // avio_context_free does not free the buffer, so it must go first, while the context still
    // points to it.
    av_freep(&context_->buffer);  // avio may have replaced the buffer it was given
    avio_context_free(&context_);
}

void FfmpegFdOutput::flushAndCheck()
{
    // Flushing comes first, since bytes still in the buffer could fail too. The recorded text is
    // preferred over the context's error code because it says which operation failed.
    avio_flush(context_);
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
    // After a failure nothing more is written, so later data cannot land behind a gap.
    if (!self.failure_.empty()) return AVERROR(EIO);
    int written = 0;
    while (written < size) {
        const ssize_t done = ::write(self.fd_, bytes + written, static_cast<std::size_t>(size - written));
        if (done < 0 && errno == EINTR) continue;
        // A write that returns 0 counts as an I/O error; otherwise the loop could spin without
        // progress.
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
    // With this flag libavformat asks for the file's size, and the position must not move.
    if (whence & AVSEEK_SIZE) {
        struct stat facts {};
        if (::fstat(self.fd_, &facts) != 0) return AVERROR(errno);
        return facts.st_size;
    }
    // AVSEEK_FORCE is FFmpeg's own flag, unknown to lseek, so it is masked out.
    const off_t position = ::lseek(self.fd_, offset, whence & ~AVSEEK_FORCE);
    if (position < 0) {
        const int reason = errno;
        if (self.failure_.empty()) self.failure_ = std::string("cannot seek in the movie: ") + std::strerror(reason);
        return AVERROR(reason);
    }
    return position;
}

} // namespace ari
