#pragma once
// Sample storage that a resize leaves uninitialised: the decoder's threads write every sample of a
// frame, so a one-thread clear first would only fault in the pages twice as slowly. A frame's
// worth gets fresh pages of its own, in huge pages where the kernel gives them, so that those
// threads fault it in 2 MiB at a time rather than 4 KiB.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "KelUtil/LargeBuffer.h"

namespace ari {

template <class T>
struct UninitializedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    UninitializedAllocator() = default;
    template <class U>
    UninitializedAllocator(const UninitializedAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > SIZE_MAX / 2 / sizeof(T)) throw std::bad_array_new_length();
        if (isLarge(n)) return static_cast<T*>(KelUtil::mapLargeBuffer(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept
    {
        if (isLarge(n))
            KelUtil::unmapLargeBuffer(p, n * sizeof(T));
        else
            std::allocator<T>::deallocate(p, n);
    }
    // Value-initialisation (resize) leaves the sample as it is; any other construction is normal.
    template <class U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

private:
    static bool isLarge(std::size_t n) noexcept { return n * sizeof(T) >= KelUtil::largeBufferBytes; }
};

using SampleVector = std::vector<std::uint16_t, UninitializedAllocator<std::uint16_t>>;

} // namespace ari
