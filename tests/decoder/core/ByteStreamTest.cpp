// The bounded byte view header validation goes through: overflowing requests and reads at the
// end fail without moving the position.
#include <gtest/gtest.h>

#include "core/ByteStream.h"

namespace {

using ArriRaw::core::ByteStream;

// Checks a range test and a reading cursor on small arrays: a range may end exactly at the last
// byte but not past it. In the second test the order of steps matters, because each successful
// match or read decides where the next one starts.
TEST(ByteStream, RangeChecksSurviveOverflow) {
    const std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const ByteStream s(bytes, 8);
    EXPECT_TRUE(s.contains(0, 8));
    EXPECT_TRUE(s.contains(8, 0));
    EXPECT_FALSE(s.contains(9, 0));
    EXPECT_FALSE(s.contains(4, 5));
    EXPECT_FALSE(s.contains(1, UINT64_MAX));
    // Added plainly, UINT64_MAX + 2 wraps to 1, which would look inside the 8 bytes.
    EXPECT_FALSE(s.contains(UINT64_MAX, 2));
    EXPECT_FALSE(s.contains(0, std::uint64_t{1} << 62, 8)) << "count x size wraps to 0";
    EXPECT_TRUE(s.contains(0, 2, 4));
    EXPECT_FALSE(s.contains(6, 1, 4));
    EXPECT_EQ(ByteStream(nullptr, 100).size(), 0u) << "no bytes, no size";
}

TEST(ByteStream, ReadsFailWithoutMoving) {
    const std::uint8_t bytes[6] = {'A', 'R', 0x34, 0x12, 0xFF, 0xEE};
    ByteStream s(bytes, 6);
    EXPECT_FALSE(s.expect("AX"));
    EXPECT_EQ(s.position(), 0u);
    EXPECT_TRUE(s.expect("AR"));
    std::uint8_t out[4] = {};
    EXPECT_TRUE(s.readBytes(out, 2));
    EXPECT_EQ(out[0], 0x34);
    EXPECT_EQ(out[1], 0x12);
    EXPECT_FALSE(s.readBytes(out, 3)) << "two bytes are left";
    // The two bytes left match the start of this text, but the third is missing.
    EXPECT_FALSE(s.expect("\xFF\xEE\xEE"));
    EXPECT_EQ(s.position(), 4u);
    EXPECT_TRUE(s.expect("\xFF\xEE"));
    EXPECT_EQ(s.remaining(), 0u);
    EXPECT_FALSE(s.readBytes(out, 1));
}

} // namespace
