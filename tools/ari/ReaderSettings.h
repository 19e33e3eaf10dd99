#pragma once
// `--set NAME=VALUE`: a reader setting given on the command line, and the setter kind each
// setting name goes through.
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
};

// Parses "NAME=VALUE". The kind follows the name: double for "anamorphFactor",
// "downsamplingSqueeze", "downsamplingFactor"; int for "sharpness", "downsamplingCrispness",
// "proxyFactor", "iso", "enableColorimetricMode"; string for every other name. Throws
// UsageError for a missing "=", an empty name, or a number that does not parse completely.
SettingAssignment parseAssignment(const std::string& text);

// Calls the reader's setter of the assignment's kind.
void applyAssignment(KelFB::FrameBufferIO& reader, const SettingAssignment& assignment);
void applyAssignments(KelFB::FrameBufferIO& reader, const std::vector<SettingAssignment>& assignments);

} // namespace ari
