// Large buffers: aligned to the huge page size, zero until written, every byte asked for usable,
// and refused rather than wrapped when the size makes no sense.
#include <cstdint>
#include <new>

#include <gtest/gtest.h>

#include "KelUtil/LargeBuffer.h"

namespace {

TEST(LargeBuffer, IsAlignedZeroedAndWritableToItsLastByte)
{
    constexpr std::size_t mib = std::size_t(1) << 20;
    const std::size_t sizes[] = {1, KelUtil::largeBufferBytes, 2 * mib - 1, 2 * mib, 2 * mib + 1, 5 * mib + 3};
    for (const std::size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* buffer = static_cast<unsigned char*>(KelUtil::mapLargeBuffer(bytes));
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % (2 * mib), 0u);
        EXPECT_EQ(KelUtil::largeBufferLength(bytes) % (2 * mib), 0u);
        EXPECT_GE(KelUtil::largeBufferLength(bytes), bytes);
        EXPECT_EQ(buffer[0], 0);
        EXPECT_EQ(buffer[bytes - 1], 0);
        buffer[bytes - 1] = 2;
        buffer[0] = 1;
        EXPECT_EQ(buffer[bytes - 1], bytes == 1 ? 1 : 2);
        KelUtil::unmapLargeBuffer(buffer, bytes);
    }
    KelUtil::unmapLargeBuffer(nullptr, 4096);  // does nothing
}

TEST(LargeBuffer, EmptyAndAbsurdSizesAreRefused)
{
    EXPECT_THROW(KelUtil::mapLargeBuffer(0), std::bad_alloc);
    EXPECT_THROW(KelUtil::mapLargeBuffer(SIZE_MAX), std::bad_alloc);
    EXPECT_THROW(KelUtil::mapLargeBuffer(SIZE_MAX / 2 + 1), std::bad_alloc);
}

} // namespace
