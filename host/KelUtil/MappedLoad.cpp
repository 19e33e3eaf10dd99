// Loading as a private, writable mapping: nothing is copied until a page is written, and what is
// written never reaches the file.
#include <sys/mman.h>

#include <cerrno>

#include "KelUtil/FileBytes.h"

namespace KelUtil::detail {

FileBytes loadMapped(int fd, const std::string& path, std::size_t size)
{
    if (size == 0) return allocateFileBytes(path, 0, 64);  // nothing to map; data() stays non-null
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd, 0);
    if (mapping == MAP_FAILED) {
        // Some file systems (sysfs, a few FUSE mounts) cannot map files: read those instead.
        if (errno == ENODEV) return loadBuffered(fd, path, size, 1 << 20);
        throwFileError(path, "cannot map", errno);
    }
    // The whole file is about to be read: start reading it ahead now.
    ::madvise(mapping, size, MADV_WILLNEED);
    FileBytes bytes;
    bytes.data = mapping;
    bytes.size = size;
    bytes.mappedBytes = size;
    return bytes;
}

} // namespace KelUtil::detail
