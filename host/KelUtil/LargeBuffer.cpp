#include "KelUtil/LargeBuffer.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace KelUtil {
namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

} // namespace

std::size_t largeBufferLength(std::size_t bytes) noexcept { return (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1); }

void* mapLargeBuffer(std::size_t bytes)
{
    if (bytes == 0 || bytes > SIZE_MAX / 2) throw std::bad_alloc();
    const std::size_t length = largeBufferLength(bytes);
    // One huge page more than needed, then trimmed so that the buffer starts on a boundary.
    const std::size_t reserved = length + hugePageBytes;
    void* mapping = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<unsigned char*>(mapping);
    const std::size_t lead = (hugePageBytes - reinterpret_cast<std::uintptr_t>(start) % hugePageBytes) % hugePageBytes;
    if (lead > 0) ::munmap(start, lead);
    if (reserved - lead > length) ::munmap(start + lead + length, reserved - lead - length);
    unsigned char* buffer = start + lead;
    ::madvise(buffer, length, MADV_HUGEPAGE);  // advice only: without huge pages the buffer still works
    return buffer;
}

void unmapLargeBuffer(void* buffer, std::size_t bytes) noexcept
{
    if (buffer) ::munmap(buffer, largeBufferLength(bytes));
}

} // namespace KelUtil
