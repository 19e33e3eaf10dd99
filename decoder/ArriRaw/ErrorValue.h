#pragma once
// The result of a decoder operation: success, or an error with a message that names the field,
// the value and the limit. Copying never allocates or throws. A result must be looked at: the
// compiler warns where one is dropped.
#include <array>
#include <string_view>

#include "ArriRaw/Export.h"

namespace ArriRaw {

class [[nodiscard, gnu::visibility("default")]] ErrorValue {  // exported, as ARRIRAW_API
public:
    ErrorValue() noexcept = default;  // success
    static ErrorValue success() noexcept { return {}; }
    static ErrorValue failure(std::string_view message) noexcept;

    bool isError() const noexcept { return error_; }
    explicit operator bool() const noexcept { return error_; }
    // NUL-terminated; empty on success. Long messages are cut at the buffer's size.
    const char* message() const noexcept { return text_.data(); }

private:
    bool error_ = false;
    std::array<char, 512> text_{};
};

// printf-style construction of a failure; the one way the decoder words its refusals.
ARRIRAW_API ErrorValue fail(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

} // namespace ArriRaw
