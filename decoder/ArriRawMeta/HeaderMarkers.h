#pragma once
// The values a header field holds when the camera did not set it.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ArriRawMeta {

inline constexpr std::uint32_t notSet32 = 0xFFFFFFFFu;
inline constexpr std::uint16_t notSet16 = 0xFFFFu;

inline bool isSet(std::uint32_t v) noexcept { return v != notSet32; }
inline bool isSet(std::int32_t v) noexcept { return static_cast<std::uint32_t>(v) != notSet32; }
inline bool isSet(std::uint16_t v) noexcept { return v != notSet16; }
// Any NaN marks a float as not set (the all-ones pattern is one of them); 0.0 is a value.
inline bool isSet(float v) noexcept { return !std::isnan(v); }

// The float whose bits are all ones, as the camera writes it.
inline float notSetFloat() noexcept {
    float f;
    const std::uint32_t bits = notSet32;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace ArriRawMeta
