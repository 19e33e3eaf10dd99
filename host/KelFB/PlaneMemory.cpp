#include "KelFB/PlaneMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "KelUtil/LargeBuffer.h"

namespace KelFB::detail {
namespace {

constexpr std::size_t pixelAlignment = 64;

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

// Large planes get pages of their own (in huge pages where the kernel gives them): malloc would
// hand back recycled heap memory that calloc must clear on this thread, page by page.
std::shared_ptr<unsigned char> allocateMapped(std::size_t bytes)
{
    auto* plane = static_cast<unsigned char*>(KelUtil::mapLargeBuffer(bytes));
    return {plane, [bytes](unsigned char* p) { KelUtil::unmapLargeBuffer(p, bytes); }};
}

} // namespace

std::shared_ptr<unsigned char> allocatePlane(std::size_t bytes)
{
    if (bytes > SIZE_MAX / 2) throw std::bad_alloc();
    return bytes >= KelUtil::largeBufferBytes ? allocateMapped(bytes) : allocateFromHeap(bytes);
}

} // namespace KelFB::detail
