#include "ArriRaw/ErrorValue.h"

#include <algorithm>

namespace ArriRaw {

ErrorValue ErrorValue::failure(std::string_view message) noexcept {
    ErrorValue e;
    e.error_ = true;
    const std::size_t n = std::min(message.size(), e.text_.size() - 1);
    std::copy_n(message.data(), n, e.text_.data());
    e.text_[n] = '\0';
    return e;
}

} // namespace ArriRaw
