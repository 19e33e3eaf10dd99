#pragma once
// A frame buffer attribute's value as JSON and as a line of text, whatever its type.
#include <string>

#include "base/Json.h"

namespace KelFB {
class FBAttribute;
}

namespace ari {

// Strings as bytes (each byte b the character U+00bb; their trailing NUL padding only with
// `keepPadding`), ints, floats in shortest form, unsigned 64-bit numbers, matrices as 16 numbers
// row by row; an attribute of any other type as null.
void writeAttributeJson(JsonWriter& json, const KelFB::FBAttribute& attribute, bool keepPadding);

// "int 800", "string \"ALEXA\"" (bytes outside printable ASCII as \xNN), "float 1.5", ...
std::string attributeText(const KelFB::FBAttribute& attribute);

} // namespace ari
