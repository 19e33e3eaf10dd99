#include "convert/ConvertRun.h"

#include <chrono>
#include <iostream>

#include "base/ThreadShare.h"
#include "convert/DecoderWarmUp.h"
#include "convert/ImageSequenceRun.h"
#include "convert/MovieConversion.h"
#include "convert/Parallelism.h"
#include "convert/RunSummary.h"
#include "formats/ExrEncoder.h"
#include "frames/FrameList.h"
#include "KelFB/FrameBufferIO.h"
#include "output/UnfinishedFiles.h"
#include "reader/PluginLoader.h"
#include "reader/ReaderArguments.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

// Decoding jobs for a movie, which is encoded on one thread (with the encoder's own threads):
// enough to keep ahead of the fastest codec without holding many frames.
constexpr int defaultMovieJobs = 3;

// A reader whose lines at its making are dropped: checkReaderAcceptsArguments reports them once,
// not once per reader.
auto readerMadeQuietly(const PluginLoader& plugin)
{
    return withReaderOutput("ari", [&] { return plugin.create(); }, [](const std::string&) {});
}

// Names the missing frames on stderr; true when the run stops for them (no --skip-bad-frames).
bool stopsForMissing(const ConvertRequest& request, const std::vector<long>& missing)
{
    if (missing.empty()) return false;
    std::cerr << "ari: missing frames of " << request.source.input << ": " << frameRunsText(missing) << std::endl;
    return !request.skipBadFrames;
}

int convertToMovie(TaskPlan plan, ConvertRequest& request, const ReaderFactory& makeReader, const PluginLoader& plugin)
{
    setUpParallelism(request, plan.tasks.size(), defaultMovieJobs);
    checkReaderAcceptsArguments(plugin, request.quiet);
    MovieRequest movie{.input = request.source.input,
                       .output = request.source.output,
                       .tasks = std::move(plan.tasks),
                       .sequence = request.source.isSequence(),
                       .picture = request.picture,
                       .movie = *request.movie,
                       .frameOffset = request.source.frameOffset,
                       .jobs = request.jobs,
                       .skipBadFrames = request.skipBadFrames,
                       .quiet = request.quiet,
                       .verbose = request.verbose,
                       .publish = request.publish};
    return convertMovie(movie, makeReader);
}

int convertImages(TaskPlan plan, ConvertRequest& request, const ReaderFactory& makeReader, const PluginLoader& plugin)
{
    // The frames that are on disk; the missing ones are named above.
    std::erase_if(plan.tasks, [](const FrameTask& task) { return !task.present; });
    const std::vector<FrameTask>& tasks = plan.tasks;
    setUpParallelism(request, tasks.size(), defaultJobs());
    if (request.file.format == FileFormat::Exr) setExrThreadPool(exrPoolThreads(request));
    checkReaderAcceptsArguments(plugin, request.quiet);
    const auto start = std::chrono::steady_clock::now();
    ImageRunCounts counts = runImageSequence(tasks, request, makeReader);
    counts.missing = plan.inputs.missing.size();
    if (!request.quiet) printImageSummary(counts, std::chrono::steady_clock::now() - start, request.jobs);
    return counts.failed == 0 && counts.missing == 0 && counts.written + counts.kept == static_cast<int>(tasks.size()) ? 0 : 1;
}

} // namespace

int runConversion(ConvertRequest request, const std::vector<SettingAssignment>& settings, const std::string& pluginPath)
{
    // Every job's threads together are at most the machine's; one thread needs no workers.
    const DecoderWarmUp warmUp(request.threads == 1 ? 1 : hardwareThreads());
    PluginLoader plugin(PluginLoader::locate(pluginPath));
    // --set is checked against the reader's own tables before anything is read or written.
    checkAssignments(*readerMadeQuietly(plugin), settings);
    // Before anything is written: a closed stdout ends the reporting, not the work.
    UnfinishedFiles::installSignalHandlers();
    // What a killed run left in OUT's folder goes before this run writes there.
    for (const std::string& removed : removeAbandonedTemporaries(request.source.output))
        if (!request.quiet) std::cerr << "ari: removed " << removed << ", left unfinished by a run that was killed" << std::endl;
    TaskPlan plan = planTasks(request.source);
    if (stopsForMissing(request, plan.inputs.missing)) return 1;
    const ReaderFactory makeReader = [&] {
        auto reader = readerMadeQuietly(plugin);
        applyAssignments(*reader, settings);
        return reader;
    };
    return request.movie ? convertToMovie(std::move(plan), request, makeReader, plugin)
                         : convertImages(std::move(plan), request, makeReader, plugin);
}

} // namespace ari
