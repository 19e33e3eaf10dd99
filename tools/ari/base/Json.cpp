/*
 * Appends JSON to one string as the calls arrive, with no tree in between. A single flag,
 * needsComma_, decides whether the next key or value is preceded by a comma. Nesting is not
 * checked: the caller must pair begin and end calls and give a key before each value in an object.
 */
#include "base/Json.h"

#include <charconv>
#include <cmath>

namespace ari {
namespace {

// Instantiated for the number's own type, so the float 0.1f prints as 0.1 and not with the extra
// digits of its double. The longest result for these types is far below 64 characters, so the
// error code needs no check.
template <class Number>
std::string shortest(Number number)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// Two bytes reach up to U+07FF, enough for the single byte values passed here: 0xE9 becomes C3 A9.
void appendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void appendEscaped(std::string& out, unsigned char c)
{
    static const char hex[] = "0123456789abcdef";
    switch (c) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case '\n': out += "\\n"; break;
    case '\r': out += "\\r"; break;
    case '\t': out += "\\t"; break;
    default:
        if (c < 0x20) {
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

} // namespace

// One flag serves every depth, because closing a container always leaves its parent with an
// element: in {"a":[1],"b":2} the ] sets it, and "b" gets its comma.
void JsonWriter::separate()
{
    if (needsComma_) text_ += ',';
    needsComma_ = true;
}

JsonWriter& JsonWriter::beginObject()
{
    separate();
    text_ += '{';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endObject()
{
    text_ += '}';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::beginArray()
{
    separate();
    text_ += '[';
    needsComma_ = false;
    return *this;
}

JsonWriter& JsonWriter::endArray()
{
    text_ += ']';
    needsComma_ = true;
    return *this;
}

JsonWriter& JsonWriter::key(std::string_view name)
{
    separate();
    quoted(name);
    text_ += ':';
    // The value after the colon must not get a comma; its own separate() sets the flag again.
    needsComma_ = false;
    return *this;
}

void JsonWriter::quoted(std::string_view utf8)
{
    text_ += '"';
    for (const char c : utf8) appendEscaped(text_, static_cast<unsigned char>(c));
    text_ += '"';
}

JsonWriter& JsonWriter::value(std::string_view utf8)
{
    separate();
    quoted(utf8);
    return *this;
}

JsonWriter& JsonWriter::bytesValue(std::string_view bytes)
{
    separate();
    text_ += '"';
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            appendEscaped(text_, byte);
        else
            appendUtf8(text_, byte);
    }
    text_ += '"';
    return *this;
}

JsonWriter& JsonWriter::value(int number)
{
    separate();
    text_ += shortest(number);
    return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number)
{
    separate();
    text_ += shortest(number);
    return *this;
}

JsonWriter& JsonWriter::value(double number)
{
    // Tested before separate(), since null() calls it too and a second call would add a stray
    // comma.
    if (!std::isfinite(number)) return null();
    separate();
    text_ += shortest(number);
    return *this;
}

JsonWriter& JsonWriter::value(float number)
{
    if (!std::isfinite(number)) return null();
    separate();
    text_ += shortest(number);
    return *this;
}

JsonWriter& JsonWriter::value(bool flag)
{
    separate();
    text_ += flag ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::null()
{
    separate();
    text_ += "null";
    return *this;
}

} // namespace ari
