#pragma once
// Memory for a large buffer that many threads fill (a frame's planes, an interleaved frame, a
// loaded file): fresh anonymous pages aligned to the transparent huge page size and advised to
// be huge, so that a 2 MiB page faults in once where 512 small ones would. Where the kernel gives
// no huge pages the buffer is the same memory in small pages. Pages are zero until written, and
// are faulted in by the threads that first write them.
#include <cstddef>

#include "KelExc/Export.h"

namespace KelUtil {

// From this size on a buffer is worth a mapping of its own (smaller ones belong on the heap).
inline constexpr std::size_t largeBufferBytes = std::size_t(1) << 20;

// `bytes` (more than 0) of zeroed memory, aligned to 2 MiB. Throws std::bad_alloc.
KEL_API void* mapLargeBuffer(std::size_t bytes);

// The length of the mapping that mapLargeBuffer(bytes) makes: bytes rounded up to 2 MiB.
KEL_API std::size_t largeBufferLength(std::size_t bytes) noexcept;

// Returns a buffer of mapLargeBuffer(bytes) to the kernel; null does nothing.
KEL_API void unmapLargeBuffer(void* buffer, std::size_t bytes) noexcept;

} // namespace KelUtil
