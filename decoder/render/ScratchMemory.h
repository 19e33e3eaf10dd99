#pragma once
// Memory of the tile buffers. Blocks from largeScratchBytes up are anonymous mappings aligned to
// 2 MiB, their whole 2 MiB advised for transparent huge pages: a thread's demosaic planes then
// take a few page faults in place of several hundred (and fewer TLB misses in the passes over
// them). Smaller blocks come from the heap. Contents are unspecified.
#include <cstddef>

namespace ArriRaw::render {

inline constexpr std::size_t largeScratchBytes = std::size_t(512) << 10;

// At least `bytes` (> 0) bytes, 64-byte aligned; throws std::bad_alloc.
void* allocateScratch(std::size_t bytes);
// Gives back a block from allocateScratch with the same `bytes`.
void freeScratch(void* block, std::size_t bytes) noexcept;

} // namespace ArriRaw::render
