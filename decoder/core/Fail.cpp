/*
 * Formats into a fixed 512-byte buffer, so a longer message is cut after 511 characters, never
 * overflowed.
 */
#include "core/Fail.h"

#include <cstdarg>
#include <cstdio>

namespace ArriRaw::core {

ErrorValue fail(const char* format, ...) noexcept {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return ErrorValue::failure(text);
}

} // namespace ArriRaw::core
