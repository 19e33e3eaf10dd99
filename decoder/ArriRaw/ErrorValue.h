#pragma once
// The result of a decoder operation: success, or an error with a message that names the field,
// the value and the limit. Copying never allocates or throws.
#include <array>
#include <string_view>

#include "ArriRaw/Export.h"

namespace ArriRaw {

class ARRIRAW_API ErrorValue {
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

} // namespace ArriRaw
