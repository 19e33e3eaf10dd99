#include "KelFB/PlaneMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace KelFB::detail {
namespace {

constexpr std::size_t pixelAlignment = 64;
// From this size on a plane gets pages of its own: malloc would hand back recycled heap memory
// that calloc must clear on this thread, page by page.
constexpr std::size_t mappedPlaneBytes = std::size_t(1) << 20;
// Large planes are aligned to the transparent huge page size and ask for huge pages: a 2 MiB page
// faults in once where 512 small ones would.
constexpr std::size_t hugePageBytes = std::size_t(2) << 20;

// Small planes: calloc, realigned; the distance to the block's start (1..64) is kept in the byte
// before the returned pointer.
std::shared_ptr<unsigned char> allocateFromHeap(std::size_t bytes)
{
    auto* block = static_cast<unsigned char*>(std::calloc(1, bytes + pixelAlignment));
    if (!block) throw std::bad_alloc();
    const std::size_t offset = pixelAlignment - reinterpret_cast<std::uintptr_t>(block) % pixelAlignment;
    unsigned char* aligned = block + offset;
    aligned[-1] = static_cast<unsigned char>(offset);
    return {aligned, [](unsigned char* p) { std::free(p - p[-1]); }};
}

// Large planes: an anonymous mapping trimmed to start on a huge page boundary.
std::shared_ptr<unsigned char> allocateMapped(std::size_t bytes)
{
    const std::size_t length = (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1);
    const std::size_t reserved = length + hugePageBytes;
    void* mapping = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    auto* start = static_cast<unsigned char*>(mapping);
    const std::size_t lead = (hugePageBytes - reinterpret_cast<std::uintptr_t>(start) % hugePageBytes) % hugePageBytes;
    if (lead > 0) ::munmap(start, lead);
    if (reserved - lead > length) ::munmap(start + lead + length, reserved - lead - length);
    unsigned char* plane = start + lead;
    ::madvise(plane, length, MADV_HUGEPAGE);  // advice only: without huge pages the plane still works
    return {plane, [length](unsigned char* p) { ::munmap(p, length); }};
}

} // namespace

std::shared_ptr<unsigned char> allocatePlane(std::size_t bytes)
{
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    return bytes >= mappedPlaneBytes ? allocateMapped(bytes) : allocateFromHeap(bytes);
}

} // namespace KelFB::detail
