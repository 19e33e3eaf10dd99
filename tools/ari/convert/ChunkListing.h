#pragma once
// `ari convert --list-chunks`: the chunks of the frame list, one line each on stdout,
// "I FIRST-LAST COUNT" (frame numbers of the list; "I - 0" for an empty part when N exceeds the
// frames), so that a farm script books one task per line. Nothing is read but the folder.
#include "frames/FrameTasks.h"

namespace ari {

// Returns the exit status, 0; throws what findSequenceFrames throws, and std::runtime_error when
// the pattern matches no file.
int listChunks(const FrameSource& source);

} // namespace ari
