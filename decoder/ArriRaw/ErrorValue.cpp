/*
 * Builds failure results in fixed 512-byte buffers, from plain or printf-style text.
 */
#include "ArriRaw/ErrorValue.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace ArriRaw {

ErrorValue ErrorValue::failure(std::string_view message) noexcept {
    ErrorValue e;
    e.error_ = true;
    // One byte is kept for the terminator: a 600-character message is cut to its first 511.
    const std::size_t n = std::min(message.size(), e.text_.size() - 1);
    std::copy_n(message.data(), n, e.text_.data());
    e.text_[n] = '\0';
    return e;
}

ErrorValue fail(const char* format, ...) noexcept {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return ErrorValue::failure(text);
}

} // namespace ArriRaw
