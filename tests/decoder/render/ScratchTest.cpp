// The tile scratch kept between frames: a scratch in use is never handed to a second taker, one
// given back is the next one taken (its buffers still grown), and large blocks are 2 MiB-aligned
// and usable to their last byte.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "render/ScratchBuffer.h"
#include "render/ScratchPool.h"

namespace {

using ArriRaw::render::ScratchBuffer;
using ArriRaw::render::ScratchPool;

TEST(ScratchPool, LeasesHeldAtOnceAreDistinctAndGivenBackOnesAreReused) {
    ScratchPool<ScratchBuffer<float>> pool(2);
    const float* first = nullptr;
    {
        const ScratchPool<ScratchBuffer<float>>::Lease a(pool), b(pool), c(pool);
        EXPECT_NE(&*a, &*b);
        EXPECT_NE(&*b, &*c);
        EXPECT_NE(&*a, &*c);
        first = (*c).grow(1000);
    }
    // The pool keeps two of the three (c and b, given back before a); c's block is among them.
    const ScratchPool<ScratchBuffer<float>>::Lease again(pool), other(pool);
    EXPECT_NE(&*again, &*other);
    // The buffer kept its block: asking for no more returns the same memory.
    const float* a = (*again).grow(1000), *o = (*other).grow(1000);
    EXPECT_TRUE(a == first || o == first);
}

TEST(ScratchBuffer, BlocksOfEverySizeAreAlignedAndWritableToTheEnd) {
    for (const std::size_t n : {std::size_t(1), std::size_t(1000), std::size_t(131071), std::size_t(131072),
                                std::size_t(786432), std::size_t(3410560)}) {
        ScratchBuffer<float> b;
        float* p = b.grow(n);
        const std::size_t bytes = n * sizeof(float);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << n;
        if (bytes >= ArriRaw::render::largeScratchBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % (std::uintptr_t(2) << 20), 0u) << n;
        }
        std::memset(p, 0x5a, bytes);
        EXPECT_EQ(p[n - 1], p[0]);
        // Growing replaces the block; the new one is as usable.
        float* q = b.grow(2 * n + 1);
        std::memset(q, 0, (2 * n + 1) * sizeof(float));
        EXPECT_EQ(b.grow(n), q);
    }
}

} // namespace
