#pragma once
// What a movie shows of each frame in its burn-in and names in its messages: the clip name, the
// time code and the frame number (moved by --frame-offset).
#include <string>
#include <vector>

#include "convert/MovieRun.h"

namespace ari {

// The frame number the movie's burn-in and messages give: the input's, moved by --frame-offset.
long shownFrame(const MovieRequest& request, const FrameTask& task);

// "frame N" of a sequence, else the input's name.
std::string frameName(const MovieRequest& request, const FrameTask& task);

// The camera's clip name, else the input's file name without its frame number and extension.
std::string clipNameOf(const MovieRequest& request, const FrameTask& task, const MoviePicture& picture);

// The burn-in's lines: the clip name, then the time code (in the movie's count) and, of a
// sequence, the frame number.
std::vector<std::string> burnInLines(const MovieRun& run, const FrameTask& task, const MoviePicture& picture);

} // namespace ari
