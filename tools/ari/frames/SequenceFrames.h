#pragma once
// The frames an input name stands for: one file, or a pattern's frames from --frames or, without
// it, every frame from the first to the last found on disk. Frames named but not on disk are
// listed as missing, by number. A farm task takes a chunk of the list (FrameChunks).
#include <optional>
#include <string>
#include <vector>

#include "frames/FrameChunks.h"
#include "frames/FramePattern.h"

namespace ari {

struct SequenceFrames {
    std::optional<FramePattern> pattern;  // nullopt: a single file
    std::vector<long> listed;             // the whole frame list, in order, before the chunk
    FrameSpan chunk;                      // the chunk's positions in `listed`
    std::vector<long> frames;             // the chunk's present frames, in the order to run them
    std::vector<long> missing;            // the chunk's frames named (or inside the found range) but not on disk
    std::string fileName(long frame) const;
};

// The pattern `name` stands for, or nullopt for a single file. A name that exists as a file is
// that file, even when it holds #, @ or % ("shot@v2.ari", "take#1.ari"), unless --frames was
// given (`framesGiven`), which makes it a pattern.
std::optional<FramePattern> sequencePattern(const std::string& name, bool framesGiven);

// The frames of `pattern`, the one sequencePattern decided for `input` (nullopt: the single file).
// `framesText`: the --frames value or empty; `chunk`: the task's chunk of the list, if any (ari
// convert refuses a chunk of a single file before). Throws UsageError for --frames with a single
// file, a malformed list, or a chunk past the list's end.
SequenceFrames listSequenceFrames(const std::optional<FramePattern>& pattern, const std::string& input,
                                  const std::string& framesText, const ChunkRequest& chunk = {});

// sequencePattern decided for `input`, then its frames listed.
SequenceFrames findSequenceFrames(const std::string& input, const std::string& framesText,
                                  const ChunkRequest& chunk = {});

} // namespace ari
