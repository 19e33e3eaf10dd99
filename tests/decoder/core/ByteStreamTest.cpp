// The bounded byte view every header read goes through: overflowing requests and reads at the
// end fail without moving the position.
#include <gtest/gtest.h>

#include "core/ByteStream.h"

namespace {

using ArriRaw::core::ByteStream;

TEST(ByteStream, RangeChecksSurviveOverflow) {
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const ByteStream s(bytes, 8);
    EXPECT_TRUE(s.contains(0, 8));
    // An empty range may start right at the end, offset 8, but not beyond it, offset 9.
    EXPECT_TRUE(s.contains(8, 0));
    EXPECT_FALSE(s.contains(9, 0));
    EXPECT_FALSE(s.contains(4, 5));
    // A check on offset + size would be fooled here: 1 + UINT64_MAX wraps to 0, which is below 8.
    EXPECT_FALSE(s.contains(1, UINT64_MAX));
    EXPECT_FALSE(s.contains(UINT64_MAX, 2));
    EXPECT_FALSE(s.contains(0, std::uint64_t{1} << 62, 8)) << "count x size wraps to 0";
    EXPECT_TRUE(s.contains(0, 2, 4));
    EXPECT_FALSE(s.subStream(6, 1, 4).has_value());
    const auto sub = s.subStream(4, 1, 4);
    ASSERT_TRUE(sub.has_value());
    EXPECT_EQ(sub->size(), 4u);
    // The view starts at the byte 5, and the lowest byte comes first: 05 06 07 08 reads as
    // 0x08070605.
    EXPECT_EQ(*sub->peekU32(), 0x08070605u);
    EXPECT_EQ(ByteStream(nullptr, 100).size(), 0u) << "no bytes, no size";
}

TEST(ByteStream, ReadsAreLittleEndianAndFailWithoutMoving) {
    const std::uint8_t bytes[6] = {'A', 'R', 0x34, 0x12, 0xFF, 0xEE};
    ByteStream s(bytes, 6);
    EXPECT_FALSE(s.expect("AX"));
    EXPECT_EQ(s.position(), 0u);
    EXPECT_TRUE(s.expect("AR"));
    EXPECT_EQ(*s.readU16(), 0x1234);
    // Four of the six bytes are consumed, so neither a 4-byte read nor skip(3) fits, and skip(2)
    // still finds both bytes in place.
    EXPECT_FALSE(s.readU32().has_value());
    EXPECT_EQ(s.position(), 4u);
    EXPECT_FALSE(s.skip(3));
    EXPECT_TRUE(s.skip(2));
    EXPECT_EQ(s.remaining(), 0u);
    EXPECT_FALSE(s.readU16().has_value());
    std::uint8_t out;
    EXPECT_FALSE(s.readBytes(&out, 1));
}

} // namespace
