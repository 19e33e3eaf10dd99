#include "render/ScratchMemory.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace ArriRaw::render {
namespace {

constexpr std::size_t hugePageBytes = std::size_t(2) << 20;
constexpr std::size_t smallPageBytes = 4096;
constexpr std::align_val_t heapAlignment{64};

// A block up to a huge page takes a whole one: one fault, which costs about what the faults of
// its small pages would. A larger block ends in small pages: the kernel clears a huge page in
// full on its first touch, and in a one-frame process clearing fresh pages is most of the frame's
// time, so a block of 2.8 MB clears 2.8 MB when first used, not 4.
std::size_t mappedLength(std::size_t bytes) noexcept {
    return bytes <= hugePageBytes ? hugePageBytes : (bytes + smallPageBytes - 1) & ~(smallPageBytes - 1);
}

void* mapAnonymous(std::size_t length) {
    void* mapping = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    return mapping;
}

bool onHugePage(const void* p) noexcept { return reinterpret_cast<std::uintptr_t>(p) % hugePageBytes == 0; }

// A mapping of `length` bytes that starts on a huge-page boundary.
unsigned char* mapAligned(std::size_t length) {
    // Kernels that place large anonymous mappings on a huge-page boundary give one at once.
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
    // Advice for the whole huge pages only. Advice only: in small pages the block works the same.
    ::madvise(block, length & ~(hugePageBytes - 1), MADV_HUGEPAGE);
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
