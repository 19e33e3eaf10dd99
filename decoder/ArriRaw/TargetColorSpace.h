#pragma once
// The header's target colour space (offset 188) names the look's output; this is the decoder's
// colour space for each value it defines. Other values have none.
#include <cstdint>
#include <optional>

#include "ArriRaw/Enums.h"

namespace ArriRaw {

constexpr std::optional<ColorSpace> colorSpaceForTarget(std::uint32_t target) noexcept {
    switch (target) {
    case 0: return Video_ITU709;
    case 1: return Video_P3;
    case 2: return LogC_WideGamut;
    case 3: return LogC_Film;
    default: return std::nullopt;
    }
}

} // namespace ArriRaw
