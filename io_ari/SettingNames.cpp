/*
 * Translates between setting names and mode numbers in both directions. Debayer names come from
 * fixed tables here, while color space and down-scale names are asked of the decoder and cached in
 * maps on first use. The accepted names outnumber the reported ones, so several setter names can
 * lead to one number that reports a single name. The list functions walk the same sources as the
 * lookups, which keeps the advertised names and the accepted ones in step.
 */
#include "SettingNames.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "ArriRaw/ArriRawUtils.h"
#include "ArriRaw/Enums.h"

namespace ioari {
namespace {

// Both numbers are inclusive: the loops and range checks below use <=, so a count in their place
// would reach one past the last mode.
constexpr int lastColorSpace = ArriRaw::lastColorSpace;
constexpr int lastDownscaleMode = ArriRaw::LAST_NAMED_DOWNSCALE_MODE;

// The reader's own debayer names, indexed by debayerMode. They differ from the decoder's texts
// for 2 and 3, whose decoder numbers are swapped (see debayerSetterNames).
constexpr std::array<std::string_view, 7> debayerReportedNames = {
    "ADA_1_HW", "ADA_2_SW", "ADA_3_SW", "ADA_3_HW", "ADA_5_HW", "ADA_5_SW", "fast",
};

// One accepted name with the pair of numbers it sets. Several rows may share a choice: "CAMERA"
// and "ADA_1_HW" both store mode 0, which debayerName reports as "ADA_1_HW".
struct DebayerRow {
    std::string_view name;
    DebayerChoice choice;
};

// The first number indexes debayerReportedNames and the second goes to the decoder. "ADA_3_HW"
// gives {3, 2}: it is stored and reported as 3 while the decoder is given 2. A change to the order
// of the reported names must be matched here.
const std::array<DebayerRow, 11> debayerSetterNames = {{
    {"ADA_1_HW", {0, 0}},
    {"CAMERA", {0, 0}},
    {"ADA_2_SW", {1, 1}},
    {"AMC_1", {1, 1}},
    {"ADA_3_SW", {2, 3}},
    {"ADA_3", {2, 3}},
    {"ADA_3_HW", {3, 2}},
    {"ADA_HW", {3, 2}},
    {"ADA_5_HW", {4, 4}},
    {"ADA_5_SW", {5, 5}},
    {"fast", {fastDebayerMode, std::nullopt}},
}};

// A short extra name for a color space; it is accepted by the setter but never reported back.
struct ColorSpaceAlias {
    std::string_view name;
    ArriRaw::ColorSpace colorSpace;
};

constexpr std::array<ColorSpaceAlias, 6> colorSpaceAliases = {{
    {"ITU709", ArriRaw::Video_ITU709}, {"CameraNative", ArriRaw::LogC_CameraNative}, {"P3", ArriRaw::Video_P3},
    {"ACES", ArriRaw::SceneLinear_Aces}, {"Film", ArriRaw::LogC_Film}, {"WideGamut", ArriRaw::LogC_WideGamut},
}};

// Down-scale mode 82 is accepted only under this name; its reported name is not a setter name.
constexpr int prefixedDownscaleMode = 82;
constexpr std::string_view prefixedDownscalePrefix = "ZZ";

using NameMap = std::unordered_map<std::string, int>;

// Built once from the decoder's own texts, so that the two sides can never disagree.
const NameMap& colorSpaceSetterNames()
{
    // A function-local static is initialised once even when several threads arrive together, and
    // the map is only read afterwards.
    static const NameMap names = [] {
        NameMap map;
        for (int n = 0; n <= lastColorSpace; ++n)
            map.emplace(ArriRaw::ArriRawUtils::getColorSpaceAsText(static_cast<ArriRaw::ColorSpace>(n)), n);
        // emplace keeps an existing entry, so an alias that equals a decoder text would not
        // replace that text's number.
        for (const auto& alias : colorSpaceAliases) map.emplace(std::string(alias.name), alias.colorSpace);
        return map;
    }();
    return names;
}

std::string downscaleSetterName(int n)
{
    std::string text = ArriRaw::ArriRawUtils::getDownscaleModeAsText(static_cast<ArriRaw::DownscaleMode>(n));
    // Only the setter side gets the prefix. downscaleModeName returns the plain decoder text for
    // this mode, and feeding that text back to downscaleModeFromName does not select it by this
    // entry.
    if (n == prefixedDownscaleMode) text.insert(0, prefixedDownscalePrefix);
    return text;
}

const NameMap& downscaleSetterNames()
{
    static const NameMap names = [] {
        NameMap map;
        for (int n = 0; n <= lastDownscaleMode; ++n) map.emplace(downscaleSetterName(n), n);
        return map;
    }();
    return names;
}

std::optional<int> lookUp(const NameMap& map, const std::string& name)
{
    const auto it = map.find(name);
    if (it == map.end()) return std::nullopt;
    return it->second;
}

// Stored numbers are range-checked as unsigned, so negative numbers have no name.
bool inRange(int value, int last) { return static_cast<unsigned>(value) <= static_cast<unsigned>(last); }

} // namespace

std::optional<DebayerChoice> debayerFromName(const std::string& name)
{
    for (const auto& row : debayerSetterNames)
        if (row.name == name) return row.choice;
    return std::nullopt;
}

std::optional<int> colorSpaceFromName(const std::string& name) { return lookUp(colorSpaceSetterNames(), name); }

std::optional<int> downscaleModeFromName(const std::string& name) { return lookUp(downscaleSetterNames(), name); }

std::optional<std::string> debayerName(int debayerMode)
{
    // As unsigned, -1 becomes a huge number and fails the same comparison as 7 does, so the array
    // index below stays within 0..6.
    if (!inRange(debayerMode, fastDebayerMode)) return std::nullopt;
    return std::string(debayerReportedNames[static_cast<std::size_t>(debayerMode)]);
}

std::optional<std::string> colorSpaceName(int colorSpace)
{
    if (!inRange(colorSpace, lastColorSpace)) return std::nullopt;
    return std::string(ArriRaw::ArriRawUtils::getColorSpaceAsText(static_cast<ArriRaw::ColorSpace>(colorSpace)));
}

std::optional<std::string> downscaleModeName(int downscaleMode)
{
    if (!inRange(downscaleMode, lastDownscaleMode)) return std::nullopt;
    return std::string(ArriRaw::ArriRawUtils::getDownscaleModeAsText(static_cast<ArriRaw::DownscaleMode>(downscaleMode)));
}

std::string downscaleSetterNameList()
{
    std::string list;
    // Built through downscaleSetterName, so the prefixed mode is listed in the form the lookup
    // accepts.
    for (int n = 0; n <= lastDownscaleMode; ++n) list += (n == 0 ? "" : ", ") + downscaleSetterName(n);
    return list;
}

std::string debayerSetterNameList()
{
    std::string list;
    for (const auto& row : debayerSetterNames) list += (list.empty() ? "" : ", ") + std::string(row.name);
    return list;
}

std::string colorSpaceSetterNameList()
{
    std::string list;
    for (int n = 0; n <= lastColorSpace; ++n)
        list += std::string(n == 0 ? "" : ", ") + ArriRaw::ArriRawUtils::getColorSpaceAsText(static_cast<ArriRaw::ColorSpace>(n));
    for (const auto& alias : colorSpaceAliases) list += ", " + std::string(alias.name);
    return list;
}

} // namespace ioari
