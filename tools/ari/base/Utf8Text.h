#pragma once
// UTF-8 text as code points, for drawing text a user gave: nothing is refused, each broken piece
// becomes one U+FFFD.
#include <string>
#include <string_view>

namespace ari {

constexpr char32_t replacementCharacter = 0xfffd;

// The code points of `utf8`. A broken sequence (a stray or impossible byte, a sequence cut short,
// an overlong form, a surrogate, a code point past U+10FFFF) becomes U+FFFD and consumes its
// longest valid beginning, at least one byte, as Unicode recommends ("maximal subparts").
std::u32string decodeUtf8(std::string_view utf8);

} // namespace ari
