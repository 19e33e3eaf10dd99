/*
 * Loads a file into memory owned by the stream. Both constructors run load(), which opens the
 * path, settles how many bytes are wanted, passes the descriptor to the loader for the chosen type
 * and takes over the buffer it returns. The descriptor is closed when load() ends, while the
 * memory lasts until release(). Failures are thrown out of the constructor, so a stream that
 * exists is a loaded one.
 */
#include "KelUtil/FileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "KelUtil/FileBytes.h"

namespace KelUtil {

FileStreamError::~FileStreamError() = default;

namespace {

// Below a page, reads cost more in calls than they save; above this, one read only delays the
// others in flight.
constexpr std::uint64_t minIoSize = 4096;
constexpr std::uint64_t maxIoSize = std::uint64_t(64) << 20;
constexpr int maxInFlight = 64;

class Descriptor {
public:
    explicit Descriptor(int fd) noexcept : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    // Leaves -1 behind, so the destructor then closes nothing and the caller owns the descriptor.
    int release() noexcept { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Opens without blocking (a FIFO would otherwise wait for a writer), then insists on a regular
// file: a directory or a device has no size to load.
int openRegularFile(const std::string& path, std::size_t& size)
{
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) detail::throwFileError(path, "cannot open", errno);
    // From here on, each throw below closes the descriptor on its way out.
    Descriptor guard(fd);

    struct stat status {};
    if (::fstat(fd, &status) != 0) detail::throwFileError(path, "cannot query", errno);
    if (S_ISDIR(status.st_mode)) detail::throwFileError(path, "cannot load", EISDIR);
    if (!S_ISREG(status.st_mode)) throw FileStreamError() << path << ": cannot load: not a regular file";
    if (status.st_size < 0) detail::throwFileError(path, "cannot query", EOVERFLOW);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    size = static_cast<std::size_t>(status.st_size);
    return guard.release();
}

} // namespace

FileStream::FileStream(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, bool readAll)
{
    // The stream has no partial mode: the file is loaded whole either way.
    static_cast<void>(readAll);
    load(path, type, ioSize, ioMaxAsync, 0, nullptr);
}

FileStream::FileStream(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, std::size_t headBytes,
                       const Extent& extent)
{
    load(path, type, ioSize, ioMaxAsync, headBytes, &extent);
}

void FileStream::load(const std::string& path, Type type, std::uint64_t ioSize, int ioMaxAsync, std::size_t headBytes,
                      const Extent* extent)
{
    type_ = (type == MemoryMap || type == DirectIO) ? type : Buffered;
    // An ioSize of 0 becomes 4096 and one of 1 GiB becomes 64 MiB; likewise an ioMaxAsync of 0
    // becomes 1 and 500 becomes 64.
    const auto chunk = static_cast<std::size_t>(std::clamp(ioSize, minIoSize, maxIoSize));
    const int inFlight = std::clamp(ioMaxAsync, 1, maxInFlight);

    std::size_t fileSize = 0;
    Descriptor fd(openRegularFile(path, fileSize));
    std::size_t wanted = fileSize;
    // A null pointer (the first constructor) or an empty function means the whole file; calling an
    // empty std::function would throw.
    if (extent && *extent) {
        std::vector<unsigned char> head(std::min(headBytes, fileSize));
        const std::size_t got = detail::readHead(fd.get(), path, head.data(), head.size());
        // The minimum is taken in 64 bits before narrowing, so a huge answer cannot wrap: 10000
        // asked of a 6000-byte file loads 6000.
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>((*extent)(head.data(), got), fileSize));
    }
    detail::FileBytes bytes;
    switch (type_) {
    case MemoryMap: bytes = detail::loadMapped(fd.get(), path, wanted); break;
    case DirectIO: bytes = detail::loadDirect(fd.get(), path, wanted, chunk, inFlight); break;
    case Buffered: bytes = detail::loadBuffered(fd.get(), path, wanted, chunk); break;
    }
    data_ = bytes.data;
    size_ = bytes.size;
    mappedBytes_ = bytes.mappedBytes;
    // Follows the result and not type_: loadMapped returns an allocated buffer for zero bytes and
    // falls back to loadBuffered on ENODEV, both under type MemoryMap.
    ownsHeap_ = mappedBytes_ == 0;
    bytes.disown();
}

FileStream::~FileStream() { release(); }

void FileStream::release() noexcept
{
    // Resetting the fields afterwards makes a second call do nothing.
    if (mappedBytes_ || ownsHeap_) detail::releaseFileBytes(data_, mappedBytes_);
    data_ = nullptr;
    size_ = 0;
    mappedBytes_ = 0;
    ownsHeap_ = false;
}

} // namespace KelUtil
