#include "convert/ImageSequenceRun.h"

#include <atomic>
#include <exception>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "base/Progress.h"
#include "convert/DecodeAndPublish.h"
#include "convert/FrameHandoff.h"
#include "convert/FrameSlots.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

// What the frames came to, counted by every worker.
struct Tally {
    std::atomic<int> written{0}, kept{0}, failed{0};
};

// What every worker of a run shares.
struct Run {
    const std::vector<FrameTask>& tasks;
    const ConvertRequest& request;
    Progress& progress;
    Tally tally;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};

    // The reader's stdout lines about a frame go to stderr after its name, in one piece, so that
    // parallel jobs never mix them and stdout keeps to the progress lines.
    template <class Call>
    auto withReaderLines(const FrameTask& task, Call&& call)
    {
        const auto forward = [&](const std::string& lines) {
            if (request.quiet || lines.empty()) return;
            progress.message([&] { std::cerr << lines << std::flush; });
        };
        return withReaderOutput(task.in, call, forward);
    }
    void kept(const FrameTask& task)
    {
        ++tally.kept;
        if (request.verbose) progress.message([&] { std::cout << task.out << ": exists, kept" << std::endl; });
        progress.frameDone();
    }
    void written(const FrameTask& task)
    {
        ++tally.written;
        if (request.verbose) progress.message([&] { std::cout << task.in << " -> " << task.out << std::endl; });
        progress.frameDone();
    }
    // Without --skip-bad-frames a failure stops the other workers after their frame.
    void failed(const FrameTask& task, const std::exception& failure)
    {
        ++tally.failed;
        if (!request.skipBadFrames) stop = true;
        progress.message([&] {
            std::cout.flush();
            std::cerr << fileMessage(task.in, failure.what()) << std::endl;
        });
        progress.frameDone();
    }
};

struct DecodedFrame {
    const FrameTask* task;
    FrameSlot* slot;
};

// Decodes `task` into `slot`; false when it is settled already: kept by --no-clobber, or failed.
bool decodeTask(KelFB::FrameBufferIO& reader, const FrameTask& task, Run& run, FrameSlot& slot)
{
    try {
        if (run.request.publish.noClobber && finishedOutputExists(task.out)) {
            run.kept(task);
            return false;
        }
        run.withReaderLines(task, [&] { decodeFrame(reader, task.in, run.request.picture, run.request.file.format, slot); });
        return true;
    } catch (const std::exception& failure) {
        run.failed(task, failure);
        return false;
    }
}

void finishTask(const DecodedFrame& decoded, Run& run, FrameScratch& scratch)
{
    const FrameTask& task = *decoded.task;
    const ConvertRequest& request = run.request;
    try {
        const Publication publication = run.withReaderLines(
            task, [&] { return encodeAndPublish(*decoded.slot, task.out, request.picture, request.file, request.publish, scratch); });
        if (publication == Publication::Kept)
            run.kept(task);  // another task finished it meanwhile
        else
            run.written(task);
    } catch (const std::exception& failure) {
        run.failed(task, failure);
    }
}

// One job: this thread decodes the next frame while a second one encodes and publishes the
// frame decoded before, then gives its slot back: at most two frames in flight.
void runJob(KelFB::FrameBufferIO& reader, Run& run)
{
    FrameSlots slots;
    FrameHandoff<DecodedFrame> handoff;
    std::jthread encoder([&] {
        FrameScratch scratch;
        while (std::optional<DecodedFrame> decoded = handoff.take()) {
            finishTask(*decoded, run, scratch);
            slots.giveBack(*decoded->slot);
        }
    });
    try {
        while (!run.stop.load()) {
            const std::size_t index = run.next.fetch_add(1);
            if (index >= run.tasks.size()) break;
            FrameSlot& slot = slots.take();
            if (decodeTask(reader, run.tasks[index], run, slot))
                handoff.put({&run.tasks[index], &slot});
            else
                slots.giveBack(slot);
        }
    } catch (...) {
        handoff.close();
        throw;
    }
    handoff.close();
}

void convertTasks(const ReaderFactory& makeReader, Run& run)
{
    const auto work = [&]() {
        const auto reader = makeReader();
        runJob(*reader, run);
    };
    // A failure outside any one frame (a reader or buffer that cannot be made) must not end the
    // process from a worker thread: it stops the others and is rethrown here once they are done.
    std::mutex failureMutex;
    std::exception_ptr failure;
    const auto guardedWork = [&]() {
        try {
            work();
        } catch (...) {
            run.stop = true;
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> workers;
        for (int i = 1; i < run.request.jobs; ++i) workers.emplace_back(guardedWork);
        guardedWork();
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace

ImageRunCounts runImageSequence(const std::vector<FrameTask>& tasks, const ConvertRequest& request, const ReaderFactory& makeReader)
{
    Progress progress(Progress::styleFor(request.quiet), static_cast<int>(tasks.size()));
    Run run{tasks, request, progress, {}, {0}, {false}};
    convertTasks(makeReader, run);
    progress.finish();
    return {run.tally.written, run.tally.kept, run.tally.failed, tasks.size(), 0};
}

} // namespace ari
