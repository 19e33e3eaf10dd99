#pragma once
// `ari convert IN OUT.mov|.mxf|.mp4`: one movie from a sequence's frames (or a single frame).
// Frames are decoded ahead on a pool of jobs, each with its own reader, made into pictures
// (MoviePicture, with the burn-in when asked: MovieDecodeJobs) and encoded in list order on this
// thread (MovieAssembly, with MovieTiming's rate and time code) into a temporary file beside OUT,
// which is renamed into place once the movie's trailer is written.
// Any failure, or a fatal signal, leaves nothing at OUT that was not there before.
#include <string>
#include <vector>

#include "convert/ReaderFactory.h"
#include "frames/FrameTasks.h"
#include "movie/MovieOptions.h"
#include "output/OutputFile.h"
#include "picture/PictureOptions.h"

namespace ari {

struct MovieRequest {
    std::string input, output;
    std::vector<FrameTask> tasks;  // the movie's frames in list order, the missing included
    bool sequence = false;         // IN is a sequence: its frame numbers are shown (0 too)
    PictureOptions picture;        // review, look, resize, colour space, decoder threads
    MovieOptions movie;
    long frameOffset = 0;          // added to the frame numbers burnt in and named; the time code stays
    int jobs = 1;                  // frames decoded at once
    bool skipBadFrames = false;    // a frame that cannot be decoded holds the previous one
    bool quiet = false, verbose = false;
    PublishRules publish;
};

// The exit status: 0 when every frame is in the movie, 1 when the movie could not be written or
// holds frames in place of bad ones. Throws what cannot be reported per frame (no temporary file).
int convertMovie(const MovieRequest& request, const ReaderFactory& makeReader);

} // namespace ari
