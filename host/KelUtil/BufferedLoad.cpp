// Loading with plain read() calls of a fixed size into one heap block, and the head of a file for
// a stream that loads only as much as its head describes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "KelUtil/FileBytes.h"

namespace KelUtil::detail {

std::size_t readChunks(int fd, const std::string& path, void* buffer, std::size_t size, std::size_t chunk)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, out + done, std::min(chunk, size - done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throwFileError(path, "cannot read", errno);
        }
        if (got == 0) break;  // the file became shorter since it was measured
        done += static_cast<std::size_t>(got);
    }
    return done;
}

std::size_t readHead(int fd, const std::string& path, void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, out + done, size - done, static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throwFileError(path, "cannot read", errno);
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

FileBytes loadBuffered(int fd, const std::string& path, std::size_t size, std::size_t chunk)
{
    FileBytes bytes = allocateFileBytes(path, size, 64);
    bytes.size = readChunks(fd, path, bytes.data, size, chunk);
    return bytes;
}

} // namespace KelUtil::detail
