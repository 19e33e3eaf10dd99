#pragma once
// `--set NAME=VALUE`: a reader setting given on the command line, the setter kind each setting
// name goes through, and the host's check of names and values against what the reader takes.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace KelFB {
class FrameBufferIO;
}

namespace ari {

struct SettingAssignment {
    std::string name;
    std::variant<std::string, int, double> value;
    std::string text;  // the value as given, for messages
};

// Parses "NAME=VALUE". The kind follows the name, as the one table of setting names in
// ReaderSettings.cpp says (`ari settings --list` prints it): double for "anamorphFactor" and the
// like, int for "sharpness" and the like; string for every other name.
// Throws UsageError for a missing "=", an empty name, or a number that does not parse completely.
SettingAssignment parseAssignment(const std::string& text);

// Calls the reader's setter of the assignment's kind.
void applyAssignment(KelFB::FrameBufferIO& reader, const SettingAssignment& assignment);
void applyAssignments(KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments);

// Why the reader would not honour the assignment, or nullopt when it would: a name that is not
// one of its settings, a value missing from its name table (the reader's own list, asked of
// `reader`; exact, case included), a number outside the decoder's range. The reader itself
// ignores such settings; the host refuses them. "--set NAME=VALUE: ..." with the valid choices.
std::optional<std::string> assignmentRefusal(const KelFB::FrameBufferIO& reader, const SettingAssignment& assignment);
// Throws UsageError with the first refusal.
void checkAssignments(const KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments);

// Every setting the check knows, one line each: "NAME (KIND): VALUES".
std::vector<std::string> settingChoices(const KelFB::FrameBufferIO& reader);

} // namespace ari
