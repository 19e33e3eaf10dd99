/*
 * Turns an attribute whose type is known only at run time into a JSON value or a line of text.
 * Both writers try the same five value types in turn and end in a fallback, so another type gives
 * null or a placeholder, not an error; a new type has to be added to both.
 */
#include "commands/AttributeValues.h"

#include <charconv>
#include <cstdint>

#include "KelFB/FBAttribute.h"
#include "KelMath/Mat44.h"

namespace ari {
namespace {

template <class T>
const KelFB::TypedFBAttribute<T>* as(const KelFB::FBAttribute& attribute)
{
    // Null when the attribute holds another type, which lets the writers use each attempt as a
    // condition.
    return dynamic_cast<const KelFB::TypedFBAttribute<T>*>(&attribute);
}

template <class Number>
std::string numberText(Number number)
{
    // Longer than any int, 64-bit number or shortest-form float can need, so the error code of
    // to_chars is not looked at.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

// Header text fields are NUL-padded: the padding is not shown.
std::string quotedBytes(const std::string& bytes)
{
    static const char hex[] = "0123456789abcdef";
    const std::size_t end = bytes.find_last_not_of('\0') + 1;  // npos + 1 == 0: all padding
    std::string out = "\"";
    for (const char c : std::string_view(bytes).substr(0, end)) {
        const auto b = static_cast<unsigned char>(c);
        // The quote and the backslash go out as hex too, so a bare quote can only be the closing
        // one: a"b becomes "a\x22b".
        if (b >= 0x20 && b < 0x7F && b != '"' && b != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    out += "\"";
    return out;
}

} // namespace

void writeAttributeJson(JsonWriter& json, const KelFB::FBAttribute& attribute, bool keepPadding)
{
    // Only trailing NULs are cut, those between other bytes stay; text that is all NULs comes out
    // empty, npos + 1 being 0.
    if (const auto* text = as<std::string>(attribute))
        json.bytesValue(keepPadding ? text->value() : text->value().substr(0, text->value().find_last_not_of('\0') + 1));
    else if (const auto* integer = as<int>(attribute))
        json.value(integer->value());
    else if (const auto* real = as<float>(attribute))
        json.value(real->value());
    else if (const auto* big = as<std::uint64_t>(attribute))
        json.value(big->value());
    else if (const auto* matrix = as<KelMath::Mat44<float>>(attribute)) {
        json.beginArray();
        for (const float v : matrix->value().m) json.value(v);
        json.endArray();
    } else
        json.null();
}

std::string attributeText(const KelFB::FBAttribute& attribute)
{
    if (const auto* text = as<std::string>(attribute)) return "string " + quotedBytes(text->value());
    if (const auto* integer = as<int>(attribute)) return "int " + numberText(integer->value());
    if (const auto* real = as<float>(attribute)) return "float " + numberText(real->value());
    if (const auto* big = as<std::uint64_t>(attribute)) return "uint64 " + numberText(big->value());
    if (const auto* matrix = as<KelMath::Mat44<float>>(attribute)) {
        std::string out = "matrix";
        for (const float v : matrix->value().m) out += " " + numberText(v);
        return out;
    }
    return "(unknown type)";
}

} // namespace ari
