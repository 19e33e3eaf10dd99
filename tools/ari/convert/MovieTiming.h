#pragma once
// A movie's rate and time code: the clip's project rate (24 when a frame has none), the first
// frame's master time code moved back over the bad frames before it, and whether the count is
// drop frame, read from the frames' labels before any job starts.
#include <cstddef>

#include "convert/MovieRun.h"
#include "movie/MovieEncoder.h"

namespace ari {

// The encoder's settings for a movie whose first good picture is `first`, of `task`, with
// `framesBefore` bad frames before it. Says on stderr what the movie lacks (a rate, a time code
// the rate counts).
MovieSettings movieSettings(const FrameTask& task, const MoviePicture& first, std::size_t framesBefore, MovieRun& run);

// True when the frames' labels count drop frame (MovieTimeCode), read with a reader of its own.
bool framesCountDropFrame(const MovieRequest& request, const ReaderFactory& makeReader);

} // namespace ari
