#include "render/ScratchMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace ArriRaw::render {
namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
constexpr std::align_val_t heapAlignment{64};

std::size_t mappedLength(std::size_t bytes) noexcept { return (bytes + hugePageBytes - 1) & ~(hugePageBytes - 1); }

void* mapAnonymous(std::size_t length) {
    void* mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    return mapping;
}

bool onHugePage(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) % hugePageBytes == 0; }

// A mapping of `length` (whole huge pages) that starts on a huge-page boundary.
unsigned char* mapAligned(std::size_t length) {
    // Kernels that place whole-huge-page anonymous mappings on a boundary give one at once.
    void* exact = mapAnonymous(length);
    if (onHugePage(exact)) return static_cast<unsigned char*>(exact);
    ::munmap(exact, length);
    // Else one huge page more than needed, trimmed so that the block starts on a boundary.
    const std::size_t reserved = length + hugePageBytes;
    auto* start = static_cast<unsigned char*>(mapAnonymous(reserved));
    const std::size_t lead = (hugePageBytes - reinterpret_cast<std::uintptr_t>(start) % hugePageBytes) % hugePageBytes;
    if (lead > 0) ::munmap(start, lead);
    if (reserved - lead > length) ::munmap(start + lead + length, reserved - lead - length);
    return start + lead;
}

} // namespace

void* allocateScratch(std::size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX / 4) throw std::bad_alloc();
    if (bytes < largeScratchBytes) return ::operator new(bytes, heapAlignment);
    const std::size_t length = mappedLength(bytes);
    unsigned char* block = mapAligned(length);
    ::madvise(block, length, MADV_HUGEPAGE);  // advice only: in small pages the block works the same
    return block;
}

void freeScratch(void* block, std::size_t bytes) noexcept {
    if (!block) return;
    if (bytes < largeScratchBytes)
        ::operator delete(block, heapAlignment);
    else
        ::munmap(block, mappedLength(bytes));
}

} // namespace ArriRaw::render
