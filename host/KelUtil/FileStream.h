#pragma once
// Loads a file, whole or as far as its first bytes say, into writable memory owned by the stream.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "KelExc/Exception.h"

namespace KelUtil {

// Thrown when a file cannot be opened, mapped or read; the message names the path and the OS error.
class KEL_API FileStreamError : public KelExc::Exception {
public:
    using KelExc::Exception::Exception;
    ~FileStreamError() override;
};

class KEL_API FileStream {
public:
    // Buffered: reads of ioSize bytes into one buffer. MemoryMap: a private, writable mapping
    // (pages are copied only when written); a file truncated while mapped raises SIGBUS where its
    // lost pages are touched, so it suits only files nobody truncates meanwhile. DirectIO: O_DIRECT
    // reads with up to ioMaxAsync requests in flight, falling back to plain reads where the file
    // system refuses O_DIRECT. Buffered and DirectIO keep their own copy of what they read.
    enum Type : int { Buffered = 0, MemoryMap = 1, DirectIO = 2 };

    // `readAll` loads the whole file now; the reader always passes true. Any ioSize is accepted
    // and clamped to a sane range; an unknown type is taken as Buffered.
    FileStream(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, bool readAll);

    // Given the first bytes of a file (fewer when the file is shorter), how many bytes from its
    // start to load.
    using Extent = std::function<std::uint64_t(const void* head, std::size_t size)>;

    // Reads the first `headBytes` of the file with plain reads, asks `extent` how much of the file
    // is wanted, and loads that much (never more than the file's size at open) with the method, as
    // the constructor above loads a whole file. A file of any size costs no more than it describes.
    FileStream(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, std::size_t headBytes,
               const Extent& extent);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Never null, also for an empty file.
    void* data() noexcept { return data_; }
    const void* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    Type type() const noexcept { return type_; }

private:
    void load(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, std::size_t headBytes,
              const Extent* extent);
    void release() noexcept;

    void* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mappedBytes_ = 0;  // non-zero when data_ is a mapping
    bool ownsHeap_ = false;
    Type type_ = Buffered;
};

} // namespace KelUtil
