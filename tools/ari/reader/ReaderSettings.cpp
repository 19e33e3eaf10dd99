/*
 * Parses, checks and applies the --set assignments, driven by one table of rules. A name's rule
 * fixes the type its text is parsed to, and the type held in the assignment then picks the
 * reader's setter. Parsing needs no reader and looks only at form; ranges and name lists are
 * judged separately by assignmentRefusal, which asks the reader for its published names. Applying
 * does no checking of its own, so checkAssignments has to be called for a bad value to be reported
 * as a usage error.
 */
#include "reader/ReaderSettings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <type_traits>
#include <string_view>

#include "ArriRaw/Limits.h"
#include "base/NumberText.h"
#include "base/UsageError.h"
#include "KelFB/FrameBufferIO.h"
#include "readerhost/PublishedNames.h"

namespace ari {
namespace {

namespace limits = ArriRaw::limits;

bool contains(const auto& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Number is int or double here, and it also picks the wording of the error.
template <class Number>
Number parseNumber(const std::string& name, std::string_view text)
{
    const auto number = numberFromText<Number>(text);
    if (!number)
        throw UsageError("--set " + name + ": '" + std::string(text) + "' is not " +
                         (std::is_integral_v<Number> ? "an integer" : "a number"));
    return *number;
}

// The reader's setter a setting goes through.
enum class SettingKind { Name, Integer, Number };

// What the reader takes for one of its settings. A setting chosen by name lists its names in the
// reader's read-only string setting `names`; a number is a range, `zero` an extra value with its meaning.
struct SettingRule {
    std::string_view name;
    SettingKind kind;
    std::string_view names;  // names: the reader's list setting
    // Inclusive bounds, held as double for integer settings too; a double represents every 32-bit
    // int exactly.
    double min = 0, max = 0;
    std::string_view zero;  // numbers: what 0 means when 0 is outside the range; empty: 0 is refused
    // false: a setter of the reader's base class only, which --set reaches but the check refuses
    // (the reader does not use it).
    bool checked = true;
};

constexpr int maxInt = std::numeric_limits<int>::max();

// Every setting name ari knows: the reader's own (io_ari/README.md), its aliases included, with
// the decoder's ranges; a name not here is a string setting.
using K = SettingKind;
// The array size must follow the number of rows: a size too large would add rules with an empty
// name, which settingChoices would list.
const std::array<SettingRule, 12> settingRules = {{
    {"debayer", K::Name, "debayerNames", 0, 0, {}},
    {"colorspace", K::Name, "colorspaceNames", 0, 0, {}},
    {"downScaleMode", K::Name, "downScaleModeNames", 0, 0, {}},
    {"anamorphFactor", K::Number, {}, limits::minAnamorph, limits::maxAnamorph, "the file's lens squeeze"},
    {"downsamplingSqueeze", K::Number, {}, limits::minAnamorph, limits::maxAnamorph, "the file's lens squeeze"},
    {"downsamplingFactor", K::Number, {}, 0, 0, {}, false},
    {"sharpness", K::Integer, {}, limits::minSharpness, limits::maxSharpness, {}},
    {"downsamplingCrispness", K::Integer, {}, limits::minSharpness, limits::maxSharpness, {}},
    {"proxyFactor", K::Integer, {}, 1, limits::maxProxyFactor, "off"},
    {"iso", K::Integer, {}, limits::minIso, limits::maxIso, {}},
    {"enableColorimetricMode", K::Integer, {}, 0, 1, {}},
    {"maxImageMB", K::Integer, {}, 1, maxInt, {}},
}};

const SettingRule* ruleOf(std::string_view name)
{
    for (const SettingRule& rule : settingRules)
        if (rule.name == name) return &rule;
    return nullptr;
}

SettingKind kindOf(std::string_view name)
{
    const SettingRule* rule = ruleOf(name);
    // An unknown name parses as a string without complaint; assignmentRefusal is what rejects it.
    return rule ? rule->kind : SettingKind::Name;
}

// to_chars writes the shortest text that reads back as the same value, so a bound of 1 prints as
// "1" and not "1.000000". The longest double takes 24 characters, so the buffer cannot run out and
// the result's error code needs no test.
std::string numberText(double value)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string kindText(SettingKind kind)
{
    switch (kind) {
    case SettingKind::Integer: return "integer";
    case SettingKind::Number: return "number";
    case SettingKind::Name: break;
    }
    return "name";
}

// "1 to 100", "0 (off) or 1 to 3".
std::string rangeText(const SettingRule& rule)
{
    // A switch reads better as two values than as the range "0 to 1".
    if (rule.min == 0 && rule.max == 1) return "0 or 1";
    const std::string range = numberText(rule.min) + " to " + numberText(rule.max);
    return rule.zero.empty() ? range : "0 (" + std::string(rule.zero) + ") or " + range;
}

// For a setting chosen by name the reader must be live, since its list is fetched on each call.
std::string valuesText(const KelFB::FrameBufferIO& reader, const SettingRule& rule)
{
    if (rule.names.empty()) return rangeText(rule);
    return reader.getStringAttribute(std::string(rule.names));  // already joined by ", "
}

// Only for assignments that hold an int or a double; std::get throws std::bad_variant_access on a
// string.
double numberOf(const SettingAssignment& assignment)
{
    if (const auto* integer = std::get_if<int>(&assignment.value)) return *integer;
    return std::get<double>(assignment.value);
}

} // namespace

SettingAssignment parseAssignment(const std::string& text)
{
    // The first equals sign splits, so a value may contain more of them: "a=b=c" sets a to "b=c".
    const auto equals = text.find('=');
    if (equals == std::string::npos) throw UsageError("--set expects NAME=VALUE, got '" + text + "'");
    if (equals == 0) throw UsageError("--set expects NAME=VALUE, the name is empty in '" + text + "'");
    SettingAssignment assignment;
    assignment.name = text.substr(0, equals);
    // The raw text is kept beside the parsed value, so that a refusal can quote what the user
    // typed.
    assignment.text = text.substr(equals + 1);
    switch (kindOf(assignment.name)) {
    case SettingKind::Number: assignment.value = parseNumber<double>(assignment.name, assignment.text); break;
    case SettingKind::Integer: assignment.value = parseNumber<int>(assignment.name, assignment.text); break;
    case SettingKind::Name: assignment.value = assignment.text; break;
    }
    return assignment;
}

// The held type alone decides the setter, so an assignment not made by parseAssignment must hold
// the type its setting expects.
void applyAssignment(KelFB::FrameBufferIO& reader, const SettingAssignment& assignment)
{
    if (const auto* text = std::get_if<std::string>(&assignment.value))
        reader.setStringAttribute(assignment.name, *text);
    else if (const auto* integer = std::get_if<int>(&assignment.value))
        reader.setIntAttribute(assignment.name, *integer);
    else
        reader.setDoubleAttribute(assignment.name, std::get<double>(assignment.value));
}

// Applied in the order given, so when a name is repeated its last assignment is set last.
void applyAssignments(KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments)
{
    for (const auto& assignment : assignments) applyAssignment(reader, assignment);
}

// Returns the message for a refused assignment, or nothing when it is accepted. The reader is only
// read, not changed, and nothing is thrown for the refusal itself, which leaves the caller to
// decide how to report it.
std::optional<std::string> assignmentRefusal(const KelFB::FrameBufferIO& reader, const SettingAssignment& assignment)
{
    const std::string given = "--set " + assignment.name + "=" + assignment.text + ": ";
    const SettingRule* rule = ruleOf(assignment.name);
    // An unchecked setting is refused like an unknown one, and the list of names in the message
    // leaves it out.
    if (!rule || !rule->checked) {
        std::string names;
        for (const SettingRule& known : settingRules)
            if (known.checked) names += (names.empty() ? "" : ", ") + std::string(known.name);
        return given + "the reader has no setting " + assignment.name + "; its settings are: " + names;
    }
    if (!rule->names.empty()) {
        // The match is exact, including upper and lower case.
        if (contains(readerhost::publishedNames(reader, std::string(rule->names)), assignment.text)) return std::nullopt;
        return given + "'" + assignment.text + "' is not one of the " + assignment.name + " names: " + valuesText(reader, *rule);
    }
    const double number = numberOf(assignment);
    // Zero passes either inside the range or through its special meaning: proxyFactor accepts 0 as
    // "off" although its range starts at 1, while maxImageMB has no such meaning and refuses it.
    // NaN fails every comparison and is refused too.
    if ((number >= rule->min && number <= rule->max) || (number == 0 && !rule->zero.empty())) return std::nullopt;
    return given + assignment.name + " takes " + rangeText(*rule);
}

void checkAssignments(const KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments)
{
    // Stops at the first refusal, so later bad assignments are not reported until that one is
    // corrected.
    for (const auto& assignment : assignments)
        if (const auto refusal = assignmentRefusal(reader, assignment)) throw UsageError(*refusal);
}

// One line for each checked setting in table order, with the same range or name list that the
// refusals quote.
std::vector<std::string> settingChoices(const KelFB::FrameBufferIO& reader)
{
    std::vector<std::string> lines;
    for (const SettingRule& rule : settingRules)
        if (rule.checked) lines.push_back(std::string(rule.name) + " (" + kindText(rule.kind) + "): " + valuesText(reader, rule));
    return lines;
}

} // namespace ari
