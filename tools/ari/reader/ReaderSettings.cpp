#include "reader/ReaderSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <string_view>

#include "ArriRaw/Limits.h"
#include "base/UsageError.h"
#include "KelFB/FrameBufferIO.h"
#include "readerhost/PublishedNames.h"

namespace ari {
namespace {

namespace limits = ArriRaw::limits;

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
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw UsageError("--set " + name + ": '" + std::string(text) + "' is not " +
                         (std::is_integral_v<Number> ? "an integer" : "a number"));
    return number;
}

// What the reader takes for one of its settings. A setting chosen by name lists its names in the
// reader's read-only string setting `names`; a number is a range, `zero` an extra value with its meaning.
struct SettingRule {
    std::string_view name;
    std::string_view names;  // names: the reader's list setting
    double min = 0, max = 0;
    std::string_view zero;  // numbers: what 0 means when 0 is outside the range; empty: 0 is refused
};

constexpr int maxInt = std::numeric_limits<int>::max();

// The reader's own settings (io_ari/README.md), its aliases included; ranges are the decoder's.
const std::array<SettingRule, 11> settingRules = {{
    {"debayer", "debayerNames", 0, 0, {}},
    {"colorspace", "colorspaceNames", 0, 0, {}},
    {"downScaleMode", "downScaleModeNames", 0, 0, {}},
    {"anamorphFactor", {}, limits::minAnamorph, limits::maxAnamorph, "the file's lens squeeze"},
    {"downsamplingSqueeze", {}, limits::minAnamorph, limits::maxAnamorph, "the file's lens squeeze"},
    {"sharpness", {}, limits::minSharpness, limits::maxSharpness, {}},
    {"downsamplingCrispness", {}, limits::minSharpness, limits::maxSharpness, {}},
    {"proxyFactor", {}, 1, limits::maxProxyFactor, "off"},
    {"iso", {}, limits::minIso, limits::maxIso, {}},
    {"enableColorimetricMode", {}, 0, 1, {}},
    {"maxImageMB", {}, 1, maxInt, {}},
}};

const SettingRule* ruleOf(std::string_view name)
{
    for (const SettingRule& rule : settingRules)
        if (rule.name == name) return &rule;
    return nullptr;
}

std::string numberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string kindOf(std::string_view name)
{
    if (contains(doubleNames, name)) return "number";
    if (contains(intNames, name)) return "integer";
    return "name";
}

// "1 to 100", "0 (off) or 1 to 3".
std::string rangeText(const SettingRule& rule)
{
    if (rule.min == 0 && rule.max == 1) return "0 or 1";
    const std::string range = numberText(rule.min) + " to " + numberText(rule.max);
    return rule.zero.empty() ? range : "0 (" + std::string(rule.zero) + ") or " + range;
}

std::string valuesText(const KelFB::FrameBufferIO& reader, const SettingRule& rule)
{
    if (rule.names.empty()) return rangeText(rule);
    return reader.getStringAttribute(std::string(rule.names));  // already joined by ", "
}

double numberOf(const SettingAssignment& assignment)
{
    if (const auto* integer = std::get_if<int>(&assignment.value)) return *integer;
    return std::get<double>(assignment.value);
}

} // namespace

SettingAssignment parseAssignment(const std::string& text)
{
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw UsageError("--set expects NAME=VALUE, got '" + text + "'");
    if (equals == 0) throw UsageError("--set expects NAME=VALUE, the name is empty in '" + text + "'");
    SettingAssignment assignment;
    assignment.name = text.substr(0, equals);
    assignment.text = text.substr(equals + 1);
    if (contains(doubleNames, assignment.name))
        assignment.value = parseNumber<double>(assignment.name, assignment.text);
    else if (contains(intNames, assignment.name))
        assignment.value = parseNumber<int>(assignment.name, assignment.text);
    else
        assignment.value = assignment.text;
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
    for (const auto& assignment : assignments) applyAssignment(reader, assignment);
}

std::optional<std::string> assignmentRefusal(const KelFB::FrameBufferIO& reader, const SettingAssignment& assignment)
{
    const std::string given = "--set " + assignment.name + "=" + assignment.text + ": ";
    const SettingRule* rule = ruleOf(assignment.name);
    if (!rule) {
        std::string names;
        for (const SettingRule& known : settingRules) names += (names.empty() ? "" : ", ") + std::string(known.name);
        return given + "the reader has no setting " + assignment.name + "; its settings are: " + names;
    }
    if (!rule->names.empty()) {
        if (contains(readerhost::publishedNames(reader, std::string(rule->names)), assignment.text)) return std::nullopt;
        return given + "'" + assignment.text + "' is not one of the " + assignment.name + " names: " + valuesText(reader, *rule);
    }
    const double number = numberOf(assignment);
    if ((number >= rule->min && number <= rule->max) || (number == 0 && !rule->zero.empty())) return std::nullopt;
    return given + assignment.name + " takes " + rangeText(*rule);
}

void checkAssignments(const KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments)
{
    for (const auto& assignment : assignments)
        if (const auto refusal = assignmentRefusal(reader, assignment)) throw UsageError(*refusal);
}

std::vector<std::string> settingChoices(const KelFB::FrameBufferIO& reader)
{
    std::vector<std::string> lines;
    for (const SettingRule& rule : settingRules)
        lines.push_back(std::string(rule.name) + " (" + kindOf(rule.name) + "): " + valuesText(reader, rule));
    return lines;
}

} // namespace ari
