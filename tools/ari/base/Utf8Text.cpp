#include "base/Utf8Text.h"

#include <cstddef>

namespace ari {
namespace {

bool isContinuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// The bytes a lead byte announces, 0 for a byte no sequence starts with.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// The second byte's range, which rules out overlong forms, surrogates and code points past U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char second)
{
    if (lead == 0xe0) return second >= 0xa0 && second <= 0xbf;
    if (lead == 0xed) return second >= 0x80 && second <= 0x9f;
    if (lead == 0xf0) return second >= 0x90 && second <= 0xbf;
    if (lead == 0xf4) return second >= 0x80 && second <= 0x8f;
    return isContinuation(second);
}

// Decodes the sequence at `at`, advancing past it (past its longest valid beginning when broken).
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    const int length = sequenceLength(lead);
    if (length == 1) return lead;
    if (length == 0) return replacementCharacter;
    char32_t code = lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if (at == text.size()) return replacementCharacter;
        const auto next = static_cast<unsigned char>(text[at]);
        if (i == 1 ? !secondByteFits(lead, next) : !isContinuation(next)) return replacementCharacter;
        code = code << 6 | (next & 0x3f);
        ++at;
    }
    return code;
}

} // namespace

std::u32string decodeUtf8(std::string_view utf8)
{
    std::u32string out;
    for (std::size_t at = 0; at < utf8.size();) out += nextCodePoint(utf8, at);
    return out;
}

} // namespace ari
