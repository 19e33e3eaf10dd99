#pragma once
// A work buffer reused from tile to tile that grows without clearing: every stage writes the
// samples it later reads, so zero-filling a fresh buffer (as a vector's resize does) only costs a
// pass over memory the stage is about to write, from the thread that will write it anyway.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "render/ScratchMemory.h"

namespace ArriRaw::render {

template <class T>
class ScratchBuffer {
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);

public:
    ScratchBuffer() = default;
    ScratchBuffer(const ScratchBuffer&) = delete;
    ScratchBuffer& operator=(const ScratchBuffer&) = delete;
    ~ScratchBuffer() { freeScratch(data_, size_ * sizeof(T)); }

    // At least n elements, contents unspecified; valid until the next call.
    T* grow(std::size_t n) {
        if (size_ < n) {
            if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
            // The old block goes before the new one comes, so the peak is one block.
            freeScratch(data_, size_ * sizeof(T));
            data_ = nullptr;
            size_ = 0;
            data_ = static_cast<T*>(allocateScratch(n * sizeof(T)));
            size_ = n;
        }
        return data_;
    }

private:
    T* data_ = nullptr;
    std::size_t size_ = 0;
};

} // namespace ArriRaw::render
