/*
 * Runs the decoding threads beside the encoder, which works on the calling thread, and joins them
 * before returning or throwing. A frame's failure travels as text inside its delivered result, so
 * the job goes on to its next position. A failure outside a frame is kept as an exception, stops
 * the shared queue and is rethrown after the join.
 */
#include "convert/MovieDecodeJobs.h"

#include <exception>
#include <mutex>
#include <thread>

#include "convert/DecodeAndPublish.h"
#include "convert/MovieBurnInText.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

DecodedPicture decodePicture(KelFB::FrameBufferIO& reader, const FrameTask& task, MovieRun& run, FrameSlot& slot,
                             BurnIn* burnIn)
{
    if (!task.present) return {std::nullopt, "missing"};
    try {
        // What the reader prints goes through the progress display, and is dropped when the run is
        // quiet.
        const auto forward = [&](const std::string& lines) {
            if (!run.request.quiet && !lines.empty()) run.progress.message([&] { std::cerr << lines << std::flush; });
        };
        MoviePicture picture = withReaderOutput(task.in, [&] {
            decodeFrame(reader, task.in, run.request.picture.colorSpace, true, slot);
            return moviePicture(*slot.frame, slot.pixels, run.request.picture);
        }, forward);
        // Drawn after the conversion to the movie's picture, because the text needs that picture's
        // clip name and time code.
        if (burnIn) burnIn->draw(picture.rgb, picture.width, picture.height, burnInLines(run, task, picture));
        return {std::move(picture), {}};
    } catch (const std::exception& failure) {
        return {std::nullopt, failure.what()};
    }
}

// One job: its own reader, frame slot and burn-in font, decoding the positions it claims.
void decodeJob(MovieRun& run, const ReaderFactory& makeReader)
{
    // Made on the job's own thread; an exception from here leaves decodeJob and is caught in
    // encodeWithJobs.
    const auto reader = makeReader();
    FrameSlot slot;
    std::optional<BurnIn> burnIn;
    if (run.burnInFont) burnIn.emplace(*run.burnInFont);
    while (const std::optional<std::size_t> position = run.frames.claim())
        run.frames.deliver(*position, decodePicture(*reader, run.request.tasks[*position], run, slot, burnIn ? &*burnIn : nullptr));
}

} // namespace

MovieTally encodeWithJobs(MovieRun& run, const ReaderFactory& makeReader, int fd)
{
    // Declared outside the block below so that they outlive the threads that write to them.
    std::mutex failureMutex;
    std::exception_ptr jobFailure;
    MovieTally tally;
    {
        std::vector<std::jthread> jobs;
        // Stopped before the jobs are joined, on every path: a job waiting to claim a frame, or a
        // thread that could not be started, would otherwise hold the join forever.
        try {
            for (int i = 0; i < run.request.jobs; ++i)
                jobs.emplace_back([&] {
                    try {
                        decodeJob(run, makeReader);
                    } catch (...) {
                        const std::lock_guard lock(failureMutex);
                        // The first failure is kept; later ones from other jobs are dropped.
                        if (!jobFailure) jobFailure = std::current_exception();
                        run.frames.stop();
                    }
                });
            tally = encodeMovie(run, fd);
        } catch (...) {
            run.frames.stop();
            throw;
        }
        run.frames.stop();
    }
    // Needs no lock, since the end of the block has joined the jobs. An exception from the encoder
    // has already left by then and takes precedence over this one.
    if (jobFailure) std::rethrow_exception(jobFailure);
    return tally;
}

} // namespace ari
