#include "KelUtil/FileBytes.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "KelUtil/FileStream.h"
#include "KelUtil/LargeBuffer.h"

namespace KelUtil::detail {

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data(std::exchange(other.data, nullptr)), size(other.size), mappedBytes(std::exchange(other.mappedBytes, 0))
{
}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept
{
    // Without this check a self-move would release the block and then keep pointing at it.
    if (this != &other) {
        releaseFileBytes(data, mappedBytes);
        data = std::exchange(other.data, nullptr);
        size = other.size;
        mappedBytes = std::exchange(other.mappedBytes, 0);
    }
    return *this;
}

FileBytes::~FileBytes() { releaseFileBytes(data, mappedBytes); }

void FileBytes::disown() noexcept
{
    data = nullptr;
    mappedBytes = 0;
}

void releaseFileBytes(void* data, std::size_t mappedBytes) noexcept
{
    if (!data) return;
    if (mappedBytes)
        ::munmap(data, mappedBytes);
    else
        std::free(data);
}

FileBytes allocateFileBytes(const std::string& path, std::size_t size, std::size_t alignment)
{
    std::size_t capacity = 0;
    if (__builtin_add_overflow(size, alignment - 1, &capacity)) throwFileError(path, "cannot allocate", ENOMEM);
    capacity &= ~(alignment - 1);
    if (capacity == 0) capacity = alignment;
    FileBytes bytes;
    bytes.size = size;
    // A large file is read into pages of its own, in huge pages where the kernel gives them (its
    // alignment of 2 MiB holds every smaller one): a fresh heap block faults in 4 KiB at a time.
    if (capacity >= largeBufferBytes) {
        try {
            bytes.data = mapLargeBuffer(capacity);
        } catch (const std::bad_alloc&) {
            throwFileError(path, "cannot allocate", ENOMEM);
        }
        bytes.mappedBytes = largeBufferLength(capacity);
        return bytes;
    }
    void* block = nullptr;
    if (const int error = ::posix_memalign(&block, alignment, capacity)) throwFileError(path, "cannot allocate", error);
    bytes.data = block;
    return bytes;
}

namespace {

// strerror_r comes in a GNU form (returns the text) and an XSI form (fills the buffer).
[[maybe_unused]] const char* errorText(const char* result, const char*) { return result; }
// The return type of strerror_r selects the overload, leaving the other unused.
[[maybe_unused]] const char* errorText(int result, const char* buffer) { return result == 0 ? buffer : "unknown error"; }

} // namespace

std::string osErrorText(int error)
{
    char buffer[256] = {};
    // The text may lie in the local buffer, so it is copied into the returned string.
    return errorText(::strerror_r(error, buffer, sizeof buffer), buffer);
}

void throwFileError(const std::string& path, const char* what, int error)
{
    throw FileStreamError() << path << ": " << what << ": " << osErrorText(error);
}

} // namespace KelUtil::detail
