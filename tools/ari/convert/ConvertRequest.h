#pragma once
// `ari convert` as the command line asked for it, every option checked: what the run reads,
// writes and how, for an image sequence (or one image) or a movie.
#include <optional>

#include "frames/FrameTasks.h"
#include "movie/MovieOptions.h"
#include "output/OutputFile.h"
#include "picture/FileOptions.h"
#include "picture/PictureOptions.h"

namespace ari {

struct ConvertRequest {
    FrameSource source;  // IN, OUT, --frames, --frame-offset, --chunk
    bool listChunks = false, verify = false;  // write nothing: list the chunks, or check the outputs
    bool print0 = false;                      // --verify's report as NUL-separated records
    PictureOptions picture;
    FileOptions file;                   // an image output's
    std::optional<MovieOptions> movie;  // OUT is a movie
    int jobs = 0;     // 0: chosen from the machine (setUpParallelism)
    int threads = 0;  // per frame; 0: chosen from the machine
    bool skipBadFrames = false, quiet = false, verbose = false;
    PublishRules publish;  // --no-clobber, --sync
};

} // namespace ari
