#pragma once
// The value names of the three settings chosen by name ("debayer", "colorspace",
// "downScaleMode") and the decoder mode numbers they stand for. Matching is exact and
// case-sensitive: no trimming, no prefixes.
#include <optional>
#include <string>

namespace ioari {

// debayerMode values: 0..5 are decoder methods, 6 is the reader's own fast path.
constexpr int fastDebayerMode = 6;

struct DebayerChoice {
    int debayerMode;
    std::optional<int> sdkDebayerMode;  // empty for "fast": the decoder method stays as it was
};

std::optional<DebayerChoice> debayerFromName(const std::string& name);
std::optional<int> colorSpaceFromName(const std::string& name);
std::optional<int> downscaleModeFromName(const std::string& name);

// The reported name of a stored number, or empty when the number has none (negative numbers
// included).
std::optional<std::string> debayerName(int debayerMode);
std::optional<std::string> colorSpaceName(int colorSpace);
std::optional<std::string> downscaleModeName(int downscaleMode);

// Every name downscaleModeFromName takes, in mode order, joined by ", ": what the reader reports
// as its string setting "downScaleModeNames", so that hosts never keep their own copy.
std::string downscaleSetterNameList();
// The same for debayerFromName ("debayerNames") and colorSpaceFromName ("colorspaceNames": the
// decoder's texts in number order, then the short aliases).
std::string debayerSetterNameList();
std::string colorSpaceSetterNameList();

} // namespace ioari
