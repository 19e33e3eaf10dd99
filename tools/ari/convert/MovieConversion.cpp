#include "convert/MovieConversion.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "base/CountedNoun.h"
#include "base/Progress.h"
#include "convert/DecodeAhead.h"
#include "convert/DecodeAndPublish.h"
#include "frames/TimeCodeCount.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/FrameBufferIO.h"
#include "movie/BurnIn.h"
#include "movie/MovieEncoder.h"
#include "movie/MoviePicture.h"
#include "movie/MovieTimeCode.h"
#include "reader/ReaderOutput.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

// A position of the movie as a job left it: a picture, or why there is none.
struct DecodedPicture {
    std::optional<MoviePicture> picture;
    std::string failure;
};

struct MovieRun {
    const MovieRequest& request;
    Progress& progress;
    DecodeAhead<DecodedPicture> frames;
    std::optional<BurnInFont> burnInFont;  // when the frames get the burn-in
    bool dropFrame = false;  // the movie's time code, and the labels burnt in, count drop frame

    void say(const std::string& line)
    {
        if (!request.quiet) sayAlways(line);
    }
    void sayAlways(const std::string& line)
    {
        progress.message([&] {
            std::cout.flush();
            std::cerr << line << std::endl;
        });
    }
};

// The frame number the movie's burn-in and messages give: the input's, moved by --frame-offset.
long shownFrame(const MovieRequest& request, const FrameTask& task) { return task.frame + request.frameOffset; }

// The camera's clip name, else the input's file name without its frame number and extension.
std::string clipNameOf(const MovieRequest& request, const FrameTask& task, const MoviePicture& picture)
{
    if (!picture.clipName.empty()) return picture.clipName;
    std::string stem = std::filesystem::path(task.in).stem().string();
    const std::size_t kept = stem.find_last_not_of("0123456789");
    if (request.sequence && kept != std::string::npos) stem.erase(stem.find_last_not_of("._-", kept) + 1);
    return stem;
}

std::vector<std::string> burnInLines(const MovieRun& run, const FrameTask& task, const MoviePicture& picture)
{
    const MovieRequest& request = run.request;
    std::vector<std::string> lines{clipNameOf(request, task, picture)};
    std::string second = picture.timeCode.empty() ? "--:--:--:--" : movieTimeCodeLabel(picture.timeCode, run.dropFrame);
    if (request.sequence) second += "  " + std::to_string(shownFrame(request, task));
    lines.push_back(second);
    return lines;
}

DecodedPicture decodePicture(KelFB::FrameBufferIO& reader, const FrameTask& task, MovieRun& run, FrameSlot& slot,
                             BurnIn* burnIn)
{
    if (!task.present) return {std::nullopt, "missing"};
    try {
        const auto forward = [&](const std::string& lines) {
            if (!run.request.quiet && !lines.empty()) run.progress.message([&] { std::cerr << lines << std::flush; });
        };
        MoviePicture picture = withReaderOutput(task.in, [&] {
            decodeFrame(reader, task.in, run.request.picture.colorSpace, true, slot);
            return moviePicture(*slot.frame, slot.pixels, run.request.picture);
        }, forward);
        if (burnIn) burnIn->draw(picture.rgb, picture.width, picture.height, burnInLines(run, task, picture));
        return {std::move(picture), {}};
    } catch (const std::exception& failure) {
        return {std::nullopt, failure.what()};
    }
}

// One job: its own reader, frame slot and burn-in font, decoding the positions it claims.
void decodeJob(MovieRun& run, const ReaderFactory& makeReader)
{
    const auto reader = makeReader();
    FrameSlot slot;
    std::optional<BurnIn> burnIn;
    if (run.burnInFont) burnIn.emplace(*run.burnInFont);
    while (const std::optional<std::size_t> position = run.frames.claim())
        run.frames.deliver(*position, decodePicture(*reader, run.request.tasks[*position], run, slot, burnIn ? &*burnIn : nullptr));
}

MovieSettings movieSettings(const MovieRequest& request, const FrameTask& task, const MoviePicture& first,
                            std::size_t framesBefore, MovieRun& run)
{
    MovieSettings settings;
    settings.container = request.movie.container;
    settings.codec = request.movie.codec;
    settings.width = first.width;
    settings.height = first.height;
    if (first.rate) {
        settings.rateNumerator = first.rate->numerator;
        settings.rateDenominator = first.rate->denominator;
    } else {
        run.say("ari: " + request.input + " gives no frame rate; the movie runs at 24 fps");
    }
    // The movie's first frame is `framesBefore` frames ahead of the first one decoded. The time code
    // is the frames' own: --frame-offset moves frame numbers only, as it does for image sequences.
    if (!first.timeCode.empty()) {
        const long shift = -static_cast<long>(framesBefore);
        const double fps = static_cast<double>(settings.rateNumerator) / settings.rateDenominator;
        settings.timeCode = shiftedTimeCode(movieTimeCodeLabel(first.timeCode, run.dropFrame), shift, fps).value_or("");
        if (settings.timeCode.empty()) run.say("ari: time code " + first.timeCode + " does not count at this frame rate; the movie has none");
    }
    settings.quality = request.movie.quality;
    settings.bitrate = request.movie.bitrate;
    settings.color = first.color;
    settings.title = clipNameOf(request, task, first);
    return settings;
}

std::string frameName(const MovieRequest& request, const FrameTask& task)
{
    return request.sequence ? "frame " + std::to_string(shownFrame(request, task)) : task.in;
}

// What the encoder made of the frames.
struct MovieTally {
    long written = 0, held = 0;
    bool failed = false;
};

// The movie as the pictures arrive in order. A bad frame stops it, or with --skip-bad-frames the
// previous picture stands in for it (the first good one for bad frames at the start, which come
// before the encoder can be opened with a picture's size).
class MovieAssembly {
public:
    MovieAssembly(MovieRun& run, int fd) : run_(run), request_(run.request), fd_(fd) {}

    // False when the movie stops at this frame.
    bool add(std::size_t position, DecodedPicture decoded)
    {
        const FrameTask& task = request_.tasks[position];
        if (decoded.picture && encoder_ && (decoded.picture->width != last_.width || decoded.picture->height != last_.height)) {
            decoded.failure = sizeText(*decoded.picture) + " is not the movie's size, " + sizeText(last_);
            decoded.picture.reset();
        }
        if (!decoded.picture) return bad(position, decoded.failure);
        if (!encoder_) open(task, *decoded.picture);
        write(decoded.picture->rgb, false);
        if (request_.verbose) run_.say(task.in + " -> " + request_.output);
        last_ = std::move(*decoded.picture);
        return true;
    }
    // False when no frame made it: there is no movie.
    bool finish()
    {
        if (!encoder_) {
            run_.sayAlways("ari: no frame of " + request_.input + " could be decoded; no movie written");
            return false;
        }
        encoder_->finish();
        return true;
    }
    const MovieTally& tally() const { return tally_; }

private:
    static std::string sizeText(const MoviePicture& p) { return std::to_string(p.width) + "x" + std::to_string(p.height); }

    bool bad(std::size_t position, const std::string& failure)
    {
        const FrameTask& task = request_.tasks[position];
        if (!request_.skipBadFrames || !encoder_) run_.sayAlways("ari: " + fileMessage(task.in, failure));
        if (!request_.skipBadFrames) return false;
        if (!encoder_) {
            badBefore_.push_back(position);
            return true;
        }
        run_.sayAlways("ari: " + fileMessage(task.in, failure) + "; the movie holds the frame before in its place");
        write(last_.rgb, true);
        return true;
    }
    void open(const FrameTask& task, const MoviePicture& first)
    {
        encoder_.emplace(movieSettings(request_, task, first, badBefore_.size(), run_), fd_);
        for (const std::size_t bad : badBefore_) {
            run_.sayAlways("ari: " + frameName(request_, request_.tasks[bad]) + " of the movie shows " + frameName(request_, task) +
                           " in its place");
            write(first.rgb, true);
        }
    }
    void write(const std::vector<std::uint16_t>& rgb, bool held)
    {
        encoder_->write(rgb);
        ++tally_.written;
        if (held) ++tally_.held;
        run_.progress.frameDone();
    }

    MovieRun& run_;
    const MovieRequest& request_;
    int fd_;
    std::optional<MovieEncoder> encoder_;
    MoviePicture last_;
    std::vector<std::size_t> badBefore_;  // bad positions before the first good picture
    MovieTally tally_;
};

// Takes the pictures in order and encodes them into `fd`.
MovieTally encodeMovie(MovieRun& run, int fd)
{
    MovieAssembly movie(run, fd);
    for (std::size_t position = 0; position < run.request.tasks.size(); ++position) {
        std::optional<DecodedPicture> decoded = run.frames.take();
        // Nothing: a job could not start, and says why.
        if (!decoded || !movie.add(position, std::move(*decoded))) return {movie.tally().written, movie.tally().held, true};
    }
    MovieTally tally = movie.tally();
    tally.failed = !movie.finish();
    return tally;
}

// Decoder jobs beside the encoder: at most window + 1 decoded pictures are held.
std::size_t windowFor(int jobs) { return static_cast<std::size_t>(std::max(1, jobs)) * 2; }

std::string rateText(double perSecond)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f", perSecond);
    return text;
}

// The decoding jobs run while this thread encodes into `fd`; every job has ended when this returns
// or throws. A job that cannot start (no reader) stops the movie, and its failure is
// thrown once the jobs have ended, as is the encoder's.
MovieTally encodeWithJobs(MovieRun& run, const ReaderFactory& makeReader, int fd)
{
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
    if (jobFailure) std::rethrow_exception(jobFailure);
    return tally;
}

void printSummary(const MovieRequest& request, const MovieTally& tally, Publication publication,
                  std::chrono::steady_clock::duration took)
{
    const double seconds = std::chrono::duration<double>(took).count();
    std::cout << "ari convert: " << request.output;
    if (publication == Publication::Kept)
        std::cout << " appeared meanwhile, kept";
    else
        std::cout << ": " << counted(tally.written, "frame") << (tally.held ? " (" + std::to_string(tally.held) + " held)" : "");
    std::cout << "; " << rateText(seconds) << " s, " << rateText(seconds > 0 ? tally.written / seconds : 0)
              << " frames/s (" << counted(request.jobs, "decode job") << ")" << std::endl;
}

// Read before the jobs start, for the burn-in of every frame to show the movie's count.
bool framesCountDropFrame(const MovieRequest& request, const ReaderFactory& makeReader)
{
    const auto reader = makeReader();
    return countsDropFrame(request.tasks, [&](const std::string& path) -> std::optional<FrameClock> {
        try {
            KelFB::FBInfo info;
            // The decode says what the reader prints, once.
            withReaderOutput(path, [&] { reader->getImageInfo(path, info); }, [](const std::string&) {});
            const auto timeCode = readerhost::masterTimeCode(info.metadata);
            const auto rate = readerhost::projectFrameRate(info.metadata);
            return FrameClock{timeCode ? timeCode->text() : std::string(), rate ? rate->value() : 0.0};
        } catch (const std::exception&) {
            return std::nullopt;  // the decode reports it
        }
    });
}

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
    if (!request.quiet) printSummary(request, tally, publication, std::chrono::steady_clock::now() - start);
    return tally.held == 0 ? 0 : 1;
}

} // namespace ari
