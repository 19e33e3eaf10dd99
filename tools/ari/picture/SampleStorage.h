#pragma once
// Sample storage that a resize leaves uninitialised: the decoder's threads write every sample of a
// frame, so a one-thread clear first would only fault in the pages twice as slowly.
#include <cstdint>
#include <memory>
#include <vector>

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
};

using SampleVector = std::vector<std::uint16_t, UninitializedAllocator<std::uint16_t>>;

} // namespace ari
