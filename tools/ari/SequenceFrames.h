#pragma once
// The frames an input name stands for: one file, or a pattern's frames from --frames or, without
// it, every frame from the first to the last found on disk. Frames named but not on disk are
// listed as missing, by number.
#include <optional>
#include <string>
#include <vector>

#include "FramePattern.h"

namespace ari {

struct SequenceFrames {
    std::optional<FramePattern> pattern;  // nullopt: a single file
    std::vector<long> frames;             // present frames, in the order to run them
    std::vector<long> missing;            // named (or inside the found range) but not on disk
    std::string fileName(long frame) const;
};

// The pattern `name` stands for, or nullopt for a single file. A name that exists as a file is
// that file, even when it holds #, @ or % ("shot@v2.ari", "take#1.ari"), unless --frames was
// given (`framesGiven`), which makes it a pattern.
std::optional<FramePattern> sequencePattern(const std::string& name, bool framesGiven);

// `framesText`: the --frames value or empty. Throws UsageError for --frames with a single file
// or a malformed list.
SequenceFrames findSequenceFrames(const std::string& input, const std::string& framesText);

} // namespace ari
