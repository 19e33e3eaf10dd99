#pragma once
// A movie's decoding jobs: each with its own reader, frame slot and burn-in, claiming the next
// position, decoding it into the movie's picture (MoviePicture, the burn-in drawn on it) and
// delivering it to run.frames, while this thread encodes the pictures in order (MovieAssembly).
#include "convert/MovieAssembly.h"

namespace ari {

// Runs request.jobs jobs beside encodeMovie into `fd`; every job has ended when this returns or
// throws. A job that cannot start (no reader) stops the movie, and its failure is thrown once the
// jobs have ended, as is the encoder's.
MovieTally encodeWithJobs(MovieRun& run, const ReaderFactory& makeReader, int fd);

} // namespace ari
