#include "frames/FrameTasks.h"

#include <stdexcept>

#include "base/UsageError.h"
#include "frames/FrameList.h"

namespace ari {

void decideSequence(FrameSource& source) { source.pattern = sequencePattern(source.input, !source.frames.empty()); }

TaskPlan planTasks(const FrameSource& source)
{
    TaskPlan plan{listSequenceFrames(source.pattern, source.input, source.frames, source.chunk), {}};
    const SequenceFrames& inputs = plan.inputs;
    if (!inputs.pattern) {
        plan.tasks.push_back({0, source.input, source.output, true});
        return plan;
    }
    // A movie's frames have no names of their own.
    const auto outputs = FramePattern::parse(source.output);
    // The missing frames are the chunk's list with the present ones left out, in the same order.
    std::size_t nextMissing = 0;
    for (std::size_t i = inputs.chunk.begin; i < inputs.chunk.end; ++i) {
        const long frame = inputs.listed[i];
        // Only the name moves: the frame's time code is its own.
        const long outFrame = frame + source.frameOffset;
        if (outFrame < minFrameNumber || outFrame > maxFrameNumber)
            throw UsageError("--frame-offset " + std::to_string(source.frameOffset) + " takes frame " +
                             std::to_string(frame) + " outside 32 bits");
        const bool present = nextMissing == inputs.missing.size() || inputs.missing[nextMissing] != frame;
        if (!present) ++nextMissing;
        plan.tasks.push_back({frame, inputs.fileName(frame), outputs ? outputs->fileName(outFrame) : source.output, present});
    }
    if (inputs.listed.empty()) throw std::runtime_error("no files match " + source.input);
    return plan;
}

} // namespace ari
