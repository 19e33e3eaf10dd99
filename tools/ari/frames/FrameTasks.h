#pragma once
// What a conversion's IN and OUT stand for: each frame of the task's chunk of the list, its input
// and its output name (--frame-offset moves only the name), or the one file of a single input.
#include <optional>
#include <string>
#include <vector>

#include "frames/FrameChunks.h"
#include "frames/SequenceFrames.h"

namespace ari {

// IN, OUT and the options that pick their frames.
struct FrameSource {
    std::string input, output;
    std::string frames;    // --frames
    long frameOffset = 0;  // --frame-offset: added to each output's frame number
    ChunkRequest chunk;    // --chunk, --chunk-size
    // IN as a frame pattern, nullopt for one file: decided once (decideSequence), so that every
    // check and step of a run sees the same answer.
    std::optional<FramePattern> pattern;
    bool isSequence() const { return pattern.has_value(); }
};

// Sets source.pattern from IN and --frames (sequencePattern).
void decideSequence(FrameSource& source);

struct FrameTask {
    long frame = 0;  // the input's frame number; 0 for a single file
    std::string in, out;
    bool present = true;  // the input is on disk
};

struct TaskPlan {
    SequenceFrames inputs;
    std::vector<FrameTask> tasks;  // the chunk's frames in list order, the missing included
};

// Throws UsageError for an output frame number outside 32 bits and what findSequenceFrames
// throws; std::runtime_error when a pattern matches no file and no --frames was given.
TaskPlan planTasks(const FrameSource& source);

} // namespace ari
