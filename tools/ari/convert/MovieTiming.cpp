#include "convert/MovieTiming.h"

#include <exception>

#include "convert/MovieBurnInText.h"
#include "frames/TimeCodeCount.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBufferIO.h"
#include "movie/MovieTimeCode.h"
#include "reader/ReaderOutput.h"
#include "readerhost/FrameMetadata.h"

namespace ari {

MovieSettings movieSettings(const FrameTask& task, const MoviePicture& first, std::size_t framesBefore, MovieRun& run)
{
    const MovieRequest& request = run.request;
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

} // namespace ari
