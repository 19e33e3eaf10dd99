/*
 * Feeds the pictures, one position at a time, to an encoder that is opened only by the first good
 * picture, since its settings come from that picture. Bad positions before it are remembered and
 * written as copies of it; later ones repeat the last good picture. When bad frames are skipped,
 * the movie so keeps one frame for each position. The encoder is finished once, after the last
 * position, and not at all when the run stops early.
 */
#include "convert/MovieAssembly.h"

#include "convert/MovieBurnInText.h"
#include "convert/MovieTiming.h"
#include "reader/ReaderOutput.h"

namespace ari {
namespace {

class MovieAssembly {
public:
    MovieAssembly(MovieRun& run, int fd) : run_(run), request_(run.request), fd_(fd) {}

    // False when the movie stops at this frame.
    bool add(std::size_t position, DecodedPicture decoded)
    {
        const FrameTask& task = request_.tasks[position];
        // Once the encoder is open, a picture of another size takes the same path as a failed
        // decode: 1280x720 in a 1920x1080 movie gives "1280x720 is not the movie's size,
        // 1920x1080". The text is made before the reset because it reads the picture.
        if (decoded.picture && encoder_ && (decoded.picture->width != last_.width || decoded.picture->height != last_.height)) {
            decoded.failure = sizeText(*decoded.picture) + " is not the movie's size, " + sizeText(last_);
            decoded.picture.reset();
        }
        if (!decoded.picture) return bad(position, decoded.failure);
        if (!encoder_) open(task, *decoded.picture);
        write(decoded.picture->rgb, false);
        if (request_.verbose) run_.say(task.in + " -> " + request_.output);
        // Moved only after the write, its last other use. A held frame repeats this picture with
        // whatever burn-in is already drawn on it.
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
        // Skipped when the encoder is open and bad frames are allowed, as the line below then
        // gives the same failure with its consequence.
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
        // The count of early bad frames moves the start time code back: with two of them it begins
        // two frames before this picture's own.
        encoder_.emplace(movieSettings(task, first, badBefore_.size(), run_), fd_);
        for (const std::size_t bad : badBefore_) {
            run_.sayAlways("ari: " + frameName(request_, request_.tasks[bad]) + " of the movie shows " + frameName(request_, task) +
                           " in its place");
            // Uses the picture passed in because last_ is still empty here; add() writes the
            // picture for its own position afterwards.
            write(first.rgb, true);
        }
    }
    void write(const std::vector<std::uint16_t>& rgb, bool held)
    {
        encoder_->write(rgb);
        ++tally_.written;
        // Held frames count in both totals: three positions with the first bad end as written 3,
        // held 1.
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

} // namespace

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

} // namespace ari
