/*
 * Turns the NAME=VALUE text of --set into a typed assignment and hands it to a reader. The name
 * alone decides the type: parseAssignment looks it up in two lists and parses the value to match,
 * and applyAssignment later picks the reader's setter from the type held. Malformed text throws
 * UsageError while parsing, before a reader is involved.
 */
#include "ReaderSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "KelFB/FrameBufferIO.h"
#include "UsageError.h"

namespace ari {
namespace {

// A numeric setting missing from these lists is not refused: its value stays text and goes to
// setStringAttribute.
constexpr std::array<std::string_view, 3> doubleNames = {"anamorphFactor", "downsamplingSqueeze",
                                                         "downsamplingFactor"};
constexpr std::array<std::string_view, 6> intNames = {"sharpness", "downsamplingCrispness", "proxyFactor", "iso",
                                                      "enableColorimetricMode", "maxImageMB"};

bool contains(const auto& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

template <class Number>
Number parseNumber(const std::string& name, std::string_view text)
{
    Number number{};
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, number);
    // from_chars stops at the first character that does not fit, so the end pointer must be
    // compared too: "1.5" read as an integer would otherwise pass as 1. A value out of range sets
    // ec and is refused the same way.
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw UsageError("--set " + name + ": '" + std::string(text) + "' is not " +
                         (std::is_integral_v<Number> ? "an integer" : "a number"));
    return number;
}

} // namespace

SettingAssignment parseAssignment(const std::string& text)
{
    // Only the first equals sign splits, so a value may contain more of them: "a=b=c" gives the
    // name "a" and the value "b=c".
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw UsageError("--set expects NAME=VALUE, got '" + text + "'");
    if (equals == 0) throw UsageError("--set expects NAME=VALUE, the name is empty in '" + text + "'");
    SettingAssignment assignment;
    assignment.name = text.substr(0, equals);
    const std::string_view value = std::string_view(text).substr(equals + 1);
    if (contains(doubleNames, assignment.name))
        assignment.value = parseNumber<double>(assignment.name, value);
    else if (contains(intNames, assignment.name))
        assignment.value = parseNumber<int>(assignment.name, value);
    else
        assignment.value = std::string(value);
    return assignment;
}

void applyAssignment(KelFB::FrameBufferIO& reader, const SettingAssignment& assignment)
{
    if (const auto* text = std::get_if<std::string>(&assignment.value))
        reader.setStringAttribute(assignment.name, *text);
    else if (const auto* integer = std::get_if<int>(&assignment.value))
        reader.setIntAttribute(assignment.name, *integer);
    else
        reader.setDoubleAttribute(assignment.name, std::get<double>(assignment.value));
}

void applyAssignments(KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments)
{
    // Applied in list order, so when a name is repeated its last value reaches the reader last.
    for (const auto& assignment : assignments) applyAssignment(reader, assignment);
}

} // namespace ari
