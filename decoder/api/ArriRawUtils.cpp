/*
 * Turns mode and colour-space values into constant text: two kinds by direct index into the name
 * tables, down-scale modes through core's lookup. A number that has no name gives "UNKNOWN"
 * instead of an error.
 */
#include "ArriRaw/ArriRawUtils.h"

#include <iterator>

#include "core/DownscaleModes.h"

namespace ArriRaw {
namespace {

constexpr const char* unknown = "UNKNOWN";

constexpr const char* debayerNames[] = {"ADA_1_HW", "ADA_2_SW", "ADA_3_HW", "ADA_3_SW", "ADA_5_HW", "ADA_5_SW"};

constexpr const char* colorSpaceNames[] = {
    "Video_ITU709",     "LogC_CameraNative",     "Video_P3",                 "SceneLinear_Aces", "LogC_Film",
    "LogC_WideGamut",   "LogC_Monochrome",       "Video_Monochrome",         "SceneLinear_WideGamut",
    "SceneLinear_CameraNative", "Video_ITU2020", "Video_DCI_D60",            "Video_DCI_D65",
};

// Only the counts are checked at build time: two swapped names would still compile, so each table
// must keep the order of its enum's values.
static_assert(std::size(debayerNames) == lastDeBayeringMode + 1);
static_assert(std::size(colorSpaceNames) == lastColorSpace + 1);

template <std::size_t N>
const char* nameOf(const char* const (&names)[N], int value) noexcept {
    return value >= 0 && static_cast<std::size_t>(value) < N ? names[value] : unknown;
}

} // namespace

const char* ArriRawUtils::getDownscaleModeAsText(DownscaleMode mode) noexcept {
    // Answered before the lookup because the core table covers only the named modes 0..108.
    if (mode == NATIVE_ACTIVE) return "NATIVE_ACTIVE";
    const core::DownscaleModeInfo* info = core::findDownscaleMode(mode);
    return info ? info->name : unknown;
}

const char* ArriRawUtils::getDeBayeringModeAsText(DeBayeringMode mode) noexcept { return nameOf(debayerNames, mode); }

const char* ArriRawUtils::getColorSpaceAsText(ColorSpace space) noexcept { return nameOf(colorSpaceNames, space); }

} // namespace ArriRaw
