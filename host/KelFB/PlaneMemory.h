#pragma once
// Zeroed, 64-byte aligned memory for frame buffer planes (internal to libKelFB).
#include <cstddef>
#include <memory>

namespace KelFB::detail {

// `bytes` of zeroed memory, at least 64-byte aligned, freed when the last owner lets go. Large
// blocks are fresh anonymous pages from the kernel, untouched until a pixel is written, so that
// the threads that fill a plane are the ones that fault its pages in. Throws std::bad_alloc.
std::shared_ptr<unsigned char> allocatePlane(std::size_t bytes);

} // namespace KelFB::detail
