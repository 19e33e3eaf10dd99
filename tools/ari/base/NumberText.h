#pragma once
// A number written as the whole of a text ("42", "-7", "1.5"): no sign of '+', no spaces, nothing
// after it, and within the type. The one parser of ari's number options; each caller says in
// its own words what it wanted.
#include <charconv>
#include <optional>
#include <string_view>

namespace ari {

template <class Number>
std::optional<Number> numberFromText(std::string_view text)
{
    Number value{};
    const char* const end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return value;
}

} // namespace ari
