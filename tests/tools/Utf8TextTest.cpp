// base/Utf8Text in process: valid UTF-8 decoded at the edges of every lead byte's range, and each
// broken piece one U+FFFD consuming its longest valid beginning (the burn-in's text; BurnInTest
// checks the same pieces drawn).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Utf8Text.h"

namespace ari::test {
namespace {

std::u32string codes(std::initializer_list<char32_t> list) { return std::u32string(list); }

TEST(Utf8Text, ValidSequencesAreOneCodePointEach)
{
    struct Case {
        std::string bytes;
        std::u32string decoded;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {std::string("a\0b", 3), codes({U'a', 0, U'b'})},
        {"\x7f", codes({0x7f})},
        {"\xc2\x80", codes({0x80})},
        {"\xdf\xbf", codes({0x7ff})},
        {"\xe0\xa0\x80", codes({0x800})},
        {"\xed\x9f\xbf", codes({0xd7ff})},
        {"\xee\x80\x80", codes({0xe000})},
        {"\xef\xbf\xbd", codes({0xfffd})},
        {"\xef\xbf\xbf", codes({0xffff})},
        {"\xf0\x90\x80\x80", codes({0x10000})},
        {"\xf4\x8f\xbf\xbf", codes({0x10ffff})},
        {"x\xc3\xa9\xf0\x9d\x95\x9ay", codes({U'x', 0xe9, 0x1d55a, U'y'})},
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.decoded) << c.bytes;
}

TEST(Utf8Text, EachBrokenPieceIsOneReplacementCharacter)
{
    constexpr char32_t r = replacementCharacter;
    struct Case {
        std::string bytes;
        std::u32string decoded;
    };
    const std::vector<Case> cases = {
        {"\x80", codes({r})},                              // a stray continuation byte
        {"\xbf\x80", codes({r, r})},
        {"\xff\xc3", codes({r, r})},                       // a byte no sequence starts with, a cut one
        {"\xc0\xaf", codes({r, r})},                       // overlong lead bytes
        {"\xc1\xbf", codes({r, r})},
        {"\xe0\x9f\xbf", codes({r, r, r})},                // overlong three-byte form
        {"\xed\xa0\x80", codes({r, r, r})},                // a surrogate
        {"\xf0\x8f\xbf\xbf", codes({r, r, r, r})},         // overlong four-byte form
        {"\xf4\x90\x80\x80", codes({r, r, r, r})},         // past U+10FFFF
        {"\xf5\x80", codes({r, r})},
        {"\xe2\x82", codes({r})},                          // cut at the end: one piece
        {"\xf0\x9d\x95", codes({r})},
        {"\xe2\x82x", codes({r, U'x'})},                   // cut by an ASCII byte, which stays
        {"\xf0\x9d\x95\xc3\xa9", codes({r, 0xe9})},        // cut by the next sequence, which stays
        {"\xe2\x82\xac\xac", codes({0x20ac, r})},          // one continuation too many
    };
    for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.decoded) << testing::PrintToString(c.bytes);
}

} // namespace
} // namespace ari::test
