#pragma once
// libavformat's output (an AVIOContext) over a file descriptor the caller opened: every write is
// retried on EINTR and short writes, seeks go to lseek, and the first failure is kept so that the
// writer can throw with it even where a muxer ignores a failed write. A muxer that reads back
// what it wrote (an MP4's index moved to the front) opens the same file for reading through the
// format's io_open, at a position of its own.
#include <cstdint>
#include <string>

struct AVDictionary;
struct AVFormatContext;
struct AVIOContext;

namespace ari {

class FfmpegFdOutput {
public:
    // Throws std::runtime_error when libavformat cannot allocate the context.
    explicit FfmpegFdOutput(int fd);
    ~FfmpegFdOutput();
    FfmpegFdOutput(const FfmpegFdOutput&) = delete;
    FfmpegFdOutput& operator=(const FfmpegFdOutput&) = delete;

    AVIOContext* context() const { return context_; }
    // Makes `format` write here and open its read-backs of the file here.
    void attach(AVFormatContext* format);
    // Flushes the buffer, then throws std::runtime_error naming what failed when any write or
    // seek so far has failed.
    void flushAndCheck();

private:
    static int writePacket(void* opaque, std::uint8_t* bytes, int size);
    static std::int64_t seek(void* opaque, std::int64_t offset, int whence);
    static int openReadBack(AVFormatContext* format, AVIOContext** context, const char* url, int flags,
                            AVDictionary** options);
    static int closeReadBack(AVFormatContext* format, AVIOContext* context);

    int fd_;
    AVIOContext* context_ = nullptr;
    std::string failure_;  // the first failed write or seek, empty while none has
};

} // namespace ari
