#include "commands/ConvertCommand.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "base/CountedNoun.h"
#include "base/Progress.h"
#include "base/NumberText.h"
#include "base/StandardStreams.h"
#include "base/UsageError.h"
#include "commands/CommandLine.h"
#include "convert/ChunkListing.h"
#include "convert/DecodeAndPublish.h"
#include "convert/FrameHandoff.h"
#include "convert/MovieConversion.h"
#include "convert/VerifyOutputs.h"
#include "formats/ExrEncoder.h"
#include "frames/FrameList.h"
#include "frames/FrameTasks.h"
#include "frames/SequenceFrames.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "movie/MovieFormat.h"
#include "output/OutputFile.h"
#include "output/UnfinishedFiles.h"
#include "picture/OutputOptions.h"
#include "reader/PluginLoader.h"
#include "reader/ReaderArguments.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

constexpr int maxJobs = 64;
constexpr int maxThreads = 1024;

struct ConvertRequest {
    FrameSource source;  // IN, OUT, --frames, --frame-offset, --chunk
    bool listChunks = false, verify = false;  // write nothing: list the chunks, or check the outputs
    bool print0 = false;                      // --verify's report as NUL-separated records
    OutputOptions options;
    std::optional<MovieOptions> movie;  // OUT is a movie
    std::string quality, codec, bitrate;  // read once the format is known
    bool burnIn = false;
    std::string burnInFont;
    int jobs = 0;     // 0: chosen from the machine
    int threads = 0;  // per frame; 0: chosen from the machine
    bool skipBadFrames = false, quiet = false, verbose = false;
    PublishRules publish;  // --no-clobber, --sync
};

// The readers' start-up options, IOARI_ARGS; empty when unset.
std::string readerArguments()
{
    const char* args = std::getenv("IOARI_ARGS");
    return args ? args : "";
}

// A whole number from `min` to `max` for `option`.
template <class Number>
Number numberIn(const std::string& option, const std::string& text, Number min, Number max)
{
    const auto value = numberFromText<Number>(text);
    if (!value || *value < min || *value > max)
        throw UsageError(option + " takes a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
                         ", got '" + text + "'");
    return *value;
}

bool listed(const std::vector<std::string>& list, const std::string& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : ", ") + word;
    return text;
}

boost::program_options::options_description convertOptions(ConvertRequest& request)
{
    const auto text = [](std::string& field) { return [&field](const std::string&, const std::string& value) { field = value; }; };
    const auto count = [](int& field, int limit) {
        return [&field, limit](const std::string& option, const std::string& value) { field = numberIn(option, value, 1, limit); };
    };
    // --look picks the review's look, and so asks for the review.
    const auto look = [&request](const std::string& option, const std::string& value) {
        if (value != "aces" && value != "technical") throw UsageError(option + " is aces or technical, got '" + value + "'");
        request.options.look = value == "technical" ? ReviewLook::Technical : ReviewLook::Aces;
        request.options.review = true;
    };
    boost::program_options::options_description options;
    addFlag(options, "no-clobber", request.publish.noClobber, "keep each OUT that exists (not written, not a failure)");
    addFlag(options, "sync", request.publish.sync, "fsync each file and its folder before it counts as written");
    addFlag(options, "skip-bad-frames", request.skipBadFrames, "convert the frames that are there; missing ones still exit 1");
    addFlag(options, "review", request.options.review, "render for a Rec.709 display through the shipped OpenColorIO config (not EXR)");
    addFlag(options, "keep-orientation", request.options.keepOrientation,
            "TIFF, DPX, JPEG: write the pixels as stored, with the orientation code");
    addFlag(options, ",q", request.quiet, "no progress, no summary, no reader lines");
    addFlag(options, ",v", request.verbose, "a line for each frame");
    addValueOption(options, "frames", "LIST", "1001, 1001-1100, 1001-1100x2, 1001-1100:2 or comma lists; default every frame on disk",
                   text(request.source.frames));
    addValueOption(options, "chunk", "I/N|I", "only chunk I (from 1) of N nearly equal parts of the frame list, or of --chunk-size",
                   [&request](const std::string& option, const std::string& value) {
                       if (request.source.chunk.index != 0) throw UsageError(option + " is given twice; a task takes one chunk");
                       parseChunk(option, value, request.source.chunk);
                   });
    addValueOption(options, "chunk-size", "K", "chunks of K frames: --chunk I is frames (I-1)K+1 to IK of the list",
                   [&request](const std::string& option, const std::string& value) {
                       if (request.source.chunk.size != 0) throw UsageError(option + " is given twice");
                       request.source.chunk.size = static_cast<int>(numberIn(option, value, 1L, maxChunkNumber));
                   });
    addFlag(options, "list-chunks", request.listChunks, "write nothing; print each chunk: I FIRST-LAST COUNT");
    addFlag(options, "verify", request.verify, "write nothing; check that each expected output is there and reads back");
    addFlag(options, "print0", request.print0,
            "--verify for scripts: a record per bad output on stdout, CHUNK FRAME STATE PATH, each ended by a NUL");
    addValueOption(options, "frame-offset", "N", "add N to each output's frame number (sequences only)",
                   [&request](const std::string& option, const std::string& value) {
                       request.source.frameOffset = numberIn(option, value, minFrameNumber, maxFrameNumber);  // negative too
                   });
    addValueOption(options, "jobs", "N", "frames at once (default half the hardware threads, at most 16; movies 3)",
                   count(request.jobs, maxJobs));
    addValueOption(options, "threads", "N", "decoder threads for each frame (default hardware threads / jobs)",
                   count(request.threads, maxThreads));
    addValueOption(options, ",d", "TYPE",
                   "sample type, the first the default (tif: float for a half frame): " + sampleTypeChoices(),
                   text(request.options.sampleType));
    addValueOption(options, "compression", "NAME", "the first the default: " + compressionChoicesOfEveryFormat(),
                   text(request.options.compression));
    addValueOption(options, "look", "aces|technical", "the review's look; implies --review", look);
    addValueOption(options, "quality", "N",
                   "jpg: 1 to 100 (default " + std::to_string(defaultJpegQuality) + "); the constant rate factor of " +
                       movieQualityChoices(),
                   text(request.quality));
    addValueOption(options, "codec", "NAME", "movies: " + movieCodecChoices(), text(request.codec));
    addValueOption(options, "bitrate", "RATE", "h264/h265: a target rate in place of --quality (8000k, 20M)",
                   text(request.bitrate));
    addFlag(options, "burn-in", request.burnIn, "movies: the clip name, time code and frame number in the bottom-left corner");
    addValueOption(options, "burn-in-font", "FILE",
                   "movies: burn in with this monospaced font (default: fontconfig's first monospaced one); implies --burn-in",
                   [&request](const std::string&, const std::string& value) {
                       request.burnInFont = value;
                       request.burnIn = true;
                   });
    addValueOption(options, "resize", "WxH|N%", "resample the --review output (or any movie) to WxH, or N% (1 to 1000)",
                   [&request](const std::string&, const std::string& value) { request.options.resize = parseReviewSize(value); });
    return options;
}

// --codec, --quality and --bitrate for a movie in `container`.
MovieOptions readMovieOptions(const ConvertRequest& request, MovieContainer container)
{
    MovieOptions movie;
    movie.container = container;
    movie.codec = defaultMovieCodec(container);
    if (!request.codec.empty()) {
        const auto codec = movieCodecNamed(request.codec);
        const auto& held = movieCodecsOf(container);
        std::vector<std::string> names;
        for (const MovieCodec c : held) names.emplace_back(movieCodecName(c));
        if (!codec || std::find(held.begin(), held.end(), *codec) == held.end())
            throw UsageError("--codec for this container is one of " + joined(names) + "; got '" + request.codec + "'");
        movie.codec = *codec;
    }
    const MovieCodecFacts& facts = movieCodecFacts(movie.codec);
    if (!request.quality.empty()) {
        if (!facts.takesQuality) throw UsageError(std::string("--quality: ") + movieCodecName(movie.codec) + " takes none (its profile sets the rate)");
        movie.quality = numberIn("--quality", request.quality, facts.qualityMin, facts.qualityMax);
    }
    if (!request.bitrate.empty()) {
        if (!facts.takesBitrate) throw UsageError(std::string("--bitrate: ") + movieCodecName(movie.codec) + " takes none (its profile sets the rate)");
        const auto bitrate = parseBitrate(request.bitrate);
        if (!bitrate) throw UsageError("--bitrate takes bits per second, with k, M or G (1k to 10G): 8000k, 20M; got '" + request.bitrate + "'");
        if (!request.quality.empty()) throw UsageError("--quality and --bitrate exclude each other");
        movie.bitrate = *bitrate;
    }
    movie.burnIn = request.burnIn;
    movie.burnInFont = request.burnInFont;
    return movie;
}

// What a movie does not take, and what it takes from the image options.
void readMovieRequest(const CommandLine& line, ConvertRequest& request, MovieContainer container)
{
    line.apply();
    const auto refuse = [](bool given, const std::string& option) {
        if (given) throw UsageError(option + " is not for movies");
    };
    refuse(!request.options.sampleType.empty(), "-d");
    refuse(!request.options.compression.empty(), "--compression");
    refuse(request.options.keepOrientation, "--keep-orientation");
    refuse(request.listChunks, "--list-chunks");
    refuse(request.verify, "--verify");
    refuse(request.print0, "--print0");
    refuse(request.source.chunk.given(), "--chunk");
    if (FramePattern::parse(request.source.output)) throw UsageError("a movie is one file: OUT takes no frame marker");
    request.movie = readMovieOptions(request, container);
    // The review rendering unless a colour space was chosen: then the frames go in as decoded.
    if (!colorSpaceChosen(line.settings, readerArguments())) request.options.review = true;
    const bool inSequence = sequencePattern(request.source.input, !request.source.frames.empty()).has_value();
    if (request.source.frameOffset != 0 && !inSequence) throw UsageError("--frame-offset is for sequences");
}

// The request's options are set by line.apply(), after IN and OUT are checked.
void readRequest(const CommandLine& line, ConvertRequest& request)
{
    if (line.positional.size() != 2) throw UsageError("convert needs IN and OUT");
    request.source.input = line.positional[0];
    request.source.output = line.positional[1];
    if (const auto container = movieContainerFromName(request.source.output)) return readMovieRequest(line, request, *container);
    const auto format = formatFromName(request.source.output);
    if (!format)
        throw UsageError("'" + request.source.output + "': the extension picks the format: exr, tif, dpx, png, ppm, jpg, or a movie: mov, mxf, mp4");
    request.options.format = *format;
    line.apply();
    if (!request.codec.empty() || !request.bitrate.empty() || request.burnIn)
        throw UsageError("--codec, --bitrate, --burn-in and --burn-in-font are for movies (mov, mxf, mp4)");
    if (!request.quality.empty()) {
        if (*format != FileFormat::Jpeg) throw UsageError("--quality is for JPEG and movies");
        request.options.quality = numberIn("--quality", request.quality, 1, 100);
    }
    const auto& types = sampleTypesOf(*format);
    if (!request.options.sampleType.empty() && !listed(types, request.options.sampleType))
        throw UsageError("-d for this format is one of " + joined(types) + "; got '" + request.options.sampleType + "'");
    const auto& compressions = compressionsOf(*format);
    if (!request.options.compression.empty() && !parseCompression(*format, request.options.compression))
        throw UsageError(compressions.empty() ? "this format takes no --compression"
                                              : "--compression for this format is one of " + compressionChoices(*format));
    if (request.options.compression == "aces" && request.options.sampleType == "float")
        throw UsageError("the ACES container holds half samples only");
    request.options.colorSpace = colorSpaceToSet(*format, line.settings, readerArguments());
    if (request.options.review && *format == FileFormat::Exr) throw UsageError("--review is for display formats, not EXR");
    if (!request.options.resize.empty() && !request.options.review) throw UsageError("--resize is for --review outputs");
    // A single input file names a single output, whatever characters the names hold.
    const bool inSequence = sequencePattern(request.source.input, !request.source.frames.empty()).has_value();
    const bool outSequence = inSequence && FramePattern::parse(request.source.output).has_value();
    if (inSequence != outSequence)
        throw UsageError(inSequence ? "OUT needs a frame marker (#, @ or %0Nd) when IN is a sequence"
                                    : "IN needs a frame marker when OUT has one");
    if (request.source.frameOffset != 0 && !inSequence) throw UsageError("--frame-offset is for sequences");
    checkChunkRequest(request.source.chunk, request.listChunks || request.verify);
    if (request.source.chunk.given() && !inSequence) throw UsageError("--chunk and --chunk-size are for sequences");
    if (request.listChunks && request.verify) throw UsageError("--list-chunks and --verify exclude each other");
    if (request.print0 && !request.verify) throw UsageError("--print0 is for --verify");
    if (request.listChunks && request.source.chunk.parts == 0 && request.source.chunk.size == 0)
        throw UsageError("--list-chunks needs --chunk-size K or --chunk I/N");
}

// Frames run side by side unless told otherwise. One job compresses on all its threads and
// decodes its next frame meanwhile, but the decoder's and OpenEXR's serial parts still leave
// cores idle: on 15 threads, 24 frames of 2880x1620 to EXR zip ran at 8.2 frames/s with one job,
// 12.8 with 3 x 5 threads, 13.9 with 7 x 2 (the default) and 12.5 with 15 x 1 (a shared machine;
// peak memory 0.24, 0.41, 0.63 and 0.87 GB).
void chooseParallelism(ConvertRequest& request, std::size_t frames)
{
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    if (request.jobs == 0) request.jobs = std::clamp(hardware / 2, 1, 16);
    request.jobs = std::max(1, std::min<int>(request.jobs, static_cast<int>(std::max<std::size_t>(frames, 1))));
    if (request.threads == 0 && request.jobs > 1) request.threads = std::max(1, hardware / request.jobs);
}

// OpenEXR's pool holds the threads that every job compresses its files on, never more than the
// machine has; a job of one thread compresses on its own thread.
int exrPoolThreads(const ConvertRequest& request)
{
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int share = request.threads > 0 ? request.threads : hardware;
    return share > 1 ? std::min(hardware, request.jobs * share) : 0;
}

// The reader takes its thread count from IOARI_ARGS when it is made. --threads replaces the
// variable's; a count chosen from the machine only fills in where the variable has none.
void setReaderThreads(int threads, bool explicitCount)
{
    if (threads <= 0) return;
    const std::string args = readerArguments();
    if (!explicitCount && holdsReaderThreads(args)) return;
    setenv("IOARI_ARGS", withReaderThreads(args, threads).c_str(), 1);
}

// The chunk's frames that are on disk; `missing` gets the others.
std::vector<FrameTask> planTasks(const ConvertRequest& request, std::vector<long>& missing)
{
    TaskPlan plan = planTasks(request.source);
    missing = plan.inputs.missing;
    std::erase_if(plan.tasks, [](const FrameTask& task) { return !task.present; });
    return std::move(plan.tasks);
}

// Names the missing frames on stderr; true when the run stops for them (no --skip-bad-frames).
bool stopsForMissing(const ConvertRequest& request, const std::vector<long>& missing)
{
    if (missing.empty()) return false;
    std::cerr << "ari: missing frames of " << request.source.input << ": " << frameRunsText(missing) << std::endl;
    return !request.skipBadFrames;
}

// Jobs and threads for `frames` frames, and the readers' thread count to match.
void setUpParallelism(ConvertRequest& request, std::size_t frames)
{
    const bool explicitThreads = request.threads > 0;
    chooseParallelism(request, frames);
    request.options.threads = request.threads;
    setReaderThreads(request.threads, explicitThreads);
}

// A reader whose lines at its making are dropped: checkReaderAcceptsArguments reports them once,
// not once per reader.
auto readerMadeQuietly(const PluginLoader& plugin)
{
    return withReaderOutput("ari", [&] { return plugin.create(); }, [](const std::string&) {});
}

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

// A job's frame slots: the decoder takes a free one for each frame, the encoder gives it back
// once the frame is written. The handoff keeps two frames in flight, so two slots are made and
// then reused, pixels and all. The second starts from the size the first decoded, so that a job
// asks the reader for a size (a probe of the file) once, for its first frame; only the decoding
// thread reads or sets a slot's `decoded`.
class FrameSlots {
public:
    FrameSlot& take()
    {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) {
            FrameSlot& slot = *all_.emplace_back(std::make_unique<FrameSlot>());
            if (all_.size() > 1) slot.decoded = all_.front()->decoded;
            return slot;
        }
        FrameSlot* slot = free_.back();
        free_.pop_back();
        return *slot;
    }
    void giveBack(FrameSlot& slot)
    {
        const std::lock_guard lock(mutex_);
        slot.frame.reset();  // the frame's own planes, if the reader made any, go now
        free_.push_back(&slot);
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<FrameSlot>> all_;
    std::vector<FrameSlot*> free_;
};

// Decodes `task` into `slot`; false when it is settled already: kept by --no-clobber, or failed.
bool decodeTask(KelFB::FrameBufferIO& reader, const FrameTask& task, Run& run, FrameSlot& slot)
{
    try {
        if (run.request.publish.noClobber && finishedOutputExists(task.out)) {
            run.kept(task);
            return false;
        }
        run.withReaderLines(task, [&] { decodeFrame(reader, task.in, run.request.options, slot); });
        return true;
    } catch (const std::exception& failure) {
        run.failed(task, failure);
        return false;
    }
}

void finishTask(const DecodedFrame& decoded, Run& run, FrameScratch& scratch)
{
    const FrameTask& task = *decoded.task;
    try {
        const Publication publication = run.withReaderLines(
            task, [&] { return encodeAndPublish(*decoded.slot, task.out, run.request.options, run.request.publish, scratch); });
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

// request.jobs workers (this thread one of them), each with its own reader, take the next frame
// until none is left or a failure stops them.
void convertTasks(const PluginLoader& plugin, const CommandLine& line, Run& run)
{
    const auto work = [&]() {
        const auto reader = readerMadeQuietly(plugin);
        applyAssignments(*reader, line.settings);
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

// "0.21 ms", "3.47 s": two decimals in the unit that keeps them meaningful.
std::string durationText(double seconds)
{
    char text[48];
    if (seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

std::string rateText(double perSecond)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", perSecond);
    return text;
}

void printSummary(const Tally& tally, std::size_t tasks, std::size_t missing, double seconds, int jobs)
{
    const int written = tally.written, kept = tally.kept, failed = tally.failed;
    const int notRun = static_cast<int>(tasks) - written - kept - failed;
    std::cout << "ari convert: " << written << " written, " << kept << " kept, " << failed << " failed";
    if (notRun > 0) std::cout << ", " << notRun << " not run";
    if (missing != 0) std::cout << ", " << missing << " missing";
    std::cout << "; " << durationText(seconds);
    if (written > 0 && seconds > 0) std::cout << ", " << rateText(written / seconds) << " frames/s";
    std::cout << " (" << counted(jobs, "job") << ")" << std::endl;
}

// Decoding jobs for a movie, which is encoded on one thread (with the encoder's own threads):
// enough to keep ahead of the fastest codec without holding many frames.
constexpr int defaultMovieJobs = 3;

int convertToMovie(const PluginLoader& plugin, const CommandLine& line, ConvertRequest& request)
{
    TaskPlan plan = planTasks(request.source);
    if (stopsForMissing(request, plan.inputs.missing)) return 1;
    if (request.jobs == 0) request.jobs = defaultMovieJobs;
    setUpParallelism(request, plan.tasks.size());
    checkReaderAcceptsArguments(plugin, request.quiet);
    MovieRequest movie{.input = request.source.input,
                       .output = request.source.output,
                       .tasks = std::move(plan.tasks),
                       .sequence = plan.inputs.pattern.has_value(),
                       .picture = request.options,
                       .movie = *request.movie,
                       .frameOffset = request.source.frameOffset,
                       .jobs = request.jobs,
                       .skipBadFrames = request.skipBadFrames,
                       .quiet = request.quiet,
                       .verbose = request.verbose,
                       .publish = request.publish};
    return convertMovie(movie, [&] {
        auto reader = readerMadeQuietly(plugin);
        applyAssignments(*reader, line.settings);
        return reader;
    });
}

} // namespace

int runConvert(const std::vector<std::string>& arguments)
{
    ConvertRequest request;
    const boost::program_options::options_description options = convertOptions(request);
    const CommandLine line(arguments, options, "convert");
    readRequest(line, request);
    // Neither reads a frame: no plug-in, no --set check.
    if (request.listChunks) {
        const int status = listChunks(request.source);
        checkStandardOutput();  // the list is the answer asked for
        return status;
    }
    if (request.verify) {
        const int status = verifyOutputs(request.source, request.jobs, {.records = request.print0, .quiet = request.quiet});
        if (request.print0) checkStandardOutput();  // the records are what a script acts on
        return status;
    }
    PluginLoader plugin(PluginLoader::locate(line.pluginPath));
    // --set is checked against the reader's own tables before anything is read or written.
    checkAssignments(*readerMadeQuietly(plugin), line.settings);
    // Before anything is written: a closed stdout ends the reporting, not the work.
    UnfinishedFiles::installSignalHandlers();
    // What a killed run left in OUT's folder goes before this run writes there.
    for (const std::string& removed : removeAbandonedTemporaries(request.source.output))
        if (!request.quiet) std::cerr << "ari: removed " << removed << ", left unfinished by a run that was killed" << std::endl;
    if (request.movie) return convertToMovie(plugin, line, request);
    std::vector<long> missing;
    const std::vector<FrameTask> tasks = planTasks(request, missing);
    if (stopsForMissing(request, missing)) return 1;
    setUpParallelism(request, tasks.size());
    if (request.options.format == FileFormat::Exr) setExrThreadPool(exrPoolThreads(request));

    checkReaderAcceptsArguments(plugin, request.quiet);
    Progress progress(Progress::styleFor(request.quiet), static_cast<int>(tasks.size()));
    Run run{tasks, request, progress, {}, {0}, {false}};
    const auto start = std::chrono::steady_clock::now();
    convertTasks(plugin, line, run);
    progress.finish();
    const Tally& tally = run.tally;

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!request.quiet) printSummary(tally, tasks.size(), missing.size(), seconds, request.jobs);
    return tally.failed == 0 && missing.empty() && tally.written + tally.kept == static_cast<int>(tasks.size()) ? 0 : 1;
}

} // namespace ari
