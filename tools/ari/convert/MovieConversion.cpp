#include "convert/MovieConversion.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>

#include "convert/MovieDecodeJobs.h"
#include "convert/MovieTiming.h"
#include "convert/RunSummary.h"

namespace ari {
namespace {

// Decoder jobs beside the encoder: DecodeAhead's window, so that at most twice the jobs decoded
// pictures wait beside the one being encoded.
std::size_t windowFor(int jobs) { return static_cast<std::size_t>(std::max(1, jobs)) * 2; }

} // namespace

int convertMovie(const MovieRequest& request, const ReaderFactory& makeReader)
{
    if (request.publish.noClobber && finishedOutputExists(request.output)) {
        if (!request.quiet) std::cout << "ari convert: " << request.output << " exists, kept" << std::endl;
        return 0;
    }
    // Found now, not once every frame is encoded.
    checkNoFolderAt(request.output);
    // Chosen once, for every job, before anything is written.
    std::optional<BurnInFont> font;
    if (request.movie.burnIn) font = burnInFont(request.movie.burnInFont);
    Progress progress(Progress::styleFor(request.quiet), static_cast<int>(request.tasks.size()));
    MovieRun run{request, progress, DecodeAhead<DecodedPicture>(request.tasks.size(), windowFor(request.jobs)), std::move(font)};
    run.dropFrame = framesCountDropFrame(request, makeReader);
    const auto start = std::chrono::steady_clock::now();
    TemporaryFile file(request.output);
    MovieTally tally;
    try {
        tally = encodeWithJobs(run, makeReader, file.fd());
    } catch (...) {
        progress.finish();
        throw;
    }
    progress.finish();
    if (tally.failed) return 1;
    const Publication publication = file.publish(request.publish);
    if (!request.quiet)
        printMovieSummary(request.output, tally.written, tally.held, publication == Publication::Kept,
                          std::chrono::steady_clock::now() - start, request.jobs);
    return tally.held == 0 ? 0 : 1;
}

} // namespace ari
