#pragma once
// The movie as the pictures arrive in order. A bad frame stops it, or with --skip-bad-frames the
// previous picture stands in for it (the first good one for bad frames at the start, which come
// before the encoder can be opened with a picture's size).
#include <cstddef>
#include <optional>
#include <vector>

#include "convert/MovieRun.h"
#include "movie/MovieEncoder.h"

namespace ari {

// What the encoder made of the frames.
struct MovieTally {
    long written = 0, held = 0;
    bool failed = false;
};

// Takes run.frames' pictures in order and encodes them into `fd`; failed when a bad frame stopped
// the movie (without --skip-bad-frames), a job could not start, or no frame made it.
MovieTally encodeMovie(MovieRun& run, int fd);

} // namespace ari
