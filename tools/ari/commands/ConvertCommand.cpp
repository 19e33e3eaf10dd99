/*
 * Turns the words after `ari convert` into a ConvertRequest and starts what it asks for: a chunk
 * listing, a verification or a conversion. Options are first declared with handlers that write
 * into one ConvertArguments; the words are then read, IN and OUT are checked, and only after that
 * do the handlers run. OUT's extension decides whether the movie rules or the image rules are
 * applied to the result. The checks here throw UsageError, so a request they refuse never reaches
 * the code that does the work.
 */
#include "commands/ConvertCommand.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "base/NumberText.h"
#include "base/StandardStreams.h"
#include "base/UsageError.h"
#include "commands/CommandLine.h"
#include "convert/ChunkListing.h"
#include "convert/ConvertRequest.h"
#include "convert/ConvertRun.h"
#include "convert/DecodeAndPublish.h"
#include "convert/VerifyOutputs.h"
#include "frames/FrameList.h"
#include "frames/SequenceFrames.h"

namespace ari {
namespace {

// The highest values --jobs and --threads accept; a larger one is a usage error, not cut down to
// the limit.
constexpr int maxJobs = 64;
constexpr int maxThreads = 1024;

// What the command line says before it is checked: ConvertRequest, and the movie options that
// are read once the container is known.
struct ConvertArguments {
    ConvertRequest request;
    // Held as text because the valid range or names depend on the container, codec or image
    // format, known only once OUT has been looked at. Empty means not given.
    std::string quality, codec, bitrate;
    bool burnIn = false;
    std::string burnInFont;
};

// The readers' start-up options, IOARI_ARGS; empty when unset.
std::string readerArguments()
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* args = std::getenv("IOARI_ARGS");
    return args ? args : "";
}

// A whole number from `min` to `max` for `option`.
template <class Number>
Number numberIn(const std::string& option, const std::string& text, Number min, Number max)
{
    // Text that yields no number and a number outside the range get the same message; both bounds
    // are themselves allowed.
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

// The handlers and flags refer to fields of `arguments`, which must stay alive and in place until
// CommandLine::apply has run. Nothing is stored there while the options are being declared.
boost::program_options::options_description convertOptions(ConvertArguments& arguments)
{
    // `field` is itself a reference, so the handler made here refers to the request's own field
    // and remains valid after this function returns.
    const auto text = [](std::string& field) { return [&field](const std::string&, const std::string& value) { field = value; }; };
    // The limit is captured by value, since the parameter is gone by the time the handler runs.
    // The lower bound is 1, so 0 is refused and the default is had only by leaving the option out.
    const auto count = [](int& field, int limit) {
        return [&field, limit](const std::string& option, const std::string& value) { field = numberIn(option, value, 1, limit); };
    };
    // --look picks the review's look, and so asks for the review.
    ConvertRequest& request = arguments.request;
    const auto look = [&request](const std::string& option, const std::string& value) {
        if (value != "aces" && value != "technical") throw UsageError(option + " is aces or technical, got '" + value + "'");
        // Any word but these two was refused above, so what is not technical here is aces.
        request.picture.look = value == "technical" ? ReviewLook::Technical : ReviewLook::Aces;
        request.picture.review = true;
    };
    boost::program_options::options_description options;
    addFlag(options, "no-clobber", request.publish.noClobber, "keep each OUT that exists (not written, not a failure)");
    addFlag(options, "sync", request.publish.sync, "fsync each file and its folder before it counts as written");
    addFlag(options, "skip-bad-frames", request.skipBadFrames, "convert the frames that are there; missing ones still exit 1");
    addFlag(options, "review", request.picture.review, "render for a Rec.709 display through the shipped OpenColorIO config (not EXR)");
    addFlag(options, "keep-orientation", request.picture.keepOrientation,
            "TIFF, DPX, JPEG: write the pixels as stored, with the orientation code");
    addFlag(options, ",q", request.quiet, "no progress, no summary, no reader lines");
    addFlag(options, ",v", request.verbose, "a line for each frame");
    addValueOption(options, "frames", "LIST", "1001, 1001-1100, 1001-1100x2, 1001-1100:2 or comma lists; default every frame on disk",
                   text(request.source.frames));
    addValueOption(options, "chunk", "I/N|I", "only chunk I (from 1) of N nearly equal parts of the frame list, or of --chunk-size",
                   [&request](const std::string& option, const std::string& value) {
                       // Chunks count from 1, so an index of 0 means that none has been chosen
                       // yet. A second --chunk is refused instead of silently replacing the first.
                       if (request.source.chunk.index != 0) throw UsageError(option + " is given twice; a task takes one chunk");
                       parseChunk(option, value, request.source.chunk);
                   });
    addValueOption(options, "chunk-size", "K", "chunks of K frames: --chunk I is frames (I-1)K+1 to IK of the list",
                   [&request](const std::string& option, const std::string& value) {
                       // As with the index, 0 stands for not given; the range below starts at 1,
                       // so a size that was given can't be mistaken for it.
                       if (request.source.chunk.size != 0) throw UsageError(option + " is given twice");
                       // Both bounds must have one type for numberIn to deduce Number, hence 1L
                       // beside maxChunkNumber. With K at 10, chunk 3 is then the 21st to the 30th
                       // frame of the list.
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
                   text(request.file.sampleType));
    addValueOption(options, "compression", "NAME", "the first the default: " + compressionChoicesOfEveryFormat(),
                   text(request.file.compression));
    addValueOption(options, "look", "aces|technical", "the review's look; implies --review", look);
    addValueOption(options, "quality", "N",
                   "jpg: " + std::to_string(minJpegQuality) + " to " + std::to_string(maxJpegQuality) + " (default " + std::to_string(defaultJpegQuality) + "); the constant rate factor of " +
                       movieQualityChoices(),
                   text(arguments.quality));
    addValueOption(options, "codec", "NAME", "movies: " + movieCodecChoices(), text(arguments.codec));
    addValueOption(options, "bitrate", "RATE", "h264/h265: a target rate in place of --quality (8000k, 20M)",
                   text(arguments.bitrate));
    addFlag(options, "burn-in", arguments.burnIn, "movies: the clip name, time code and frame number in the bottom-left corner");
    addValueOption(options, "burn-in-font", "FILE",
                   "movies: burn in with this monospaced font (default: fontconfig's first monospaced one); implies --burn-in",
                   [&arguments](const std::string&, const std::string& value) {
                       arguments.burnInFont = value;
                       // Besides implying --burn-in, this lets readImageRequest refuse a font for
                       // an image by testing the flag alone.
                       arguments.burnIn = true;
                   });
    addValueOption(options, "resize", "WxH|N%", "resample the --review output (or any movie) to WxH, or N% (1 to 1000)",
                   [&request](const std::string&, const std::string& value) { request.picture.resize = parseReviewSize(value); });
    return options;
}

// --codec, --quality and --bitrate for a movie in `container`.
MovieOptions readMovieOptions(const ConvertArguments& arguments, MovieContainer container)
{
    MovieOptions movie;
    movie.container = container;
    // The codec is settled before anything else, because whether a quality or a bitrate is
    // allowed, and in what range, is read from that codec's facts.
    movie.codec = defaultMovieCodec(container);
    if (!arguments.codec.empty()) {
        const auto codec = movieCodecNamed(arguments.codec);
        const auto& held = movieCodecsOf(container);
        std::vector<std::string> names;
        for (const MovieCodec c : held) names.emplace_back(movieCodecName(c));
        // Two cases end here: a name that is no codec at all, and a known codec that this
        // container doesn't hold. The message lists only the container's own codecs, so it answers
        // both.
        if (!codec || std::find(held.begin(), held.end(), *codec) == held.end())
            throw UsageError("--codec for this container is one of " + joined(names) + "; got '" + arguments.codec + "'");
        movie.codec = *codec;
    }
    const MovieCodecFacts& facts = movieCodecFacts(movie.codec);
    if (!arguments.quality.empty()) {
        if (!facts.takesQuality) throw UsageError(std::string("--quality: ") + movieCodecName(movie.codec) + " takes none (its profile sets the rate)");
        // The range is that of the chosen codec, so the same number may pass for one codec and
        // fail for another.
        movie.quality = numberIn("--quality", arguments.quality, facts.qualityMin, facts.qualityMax);
    }
    if (!arguments.bitrate.empty()) {
        if (!facts.takesBitrate) throw UsageError(std::string("--bitrate: ") + movieCodecName(movie.codec) + " takes none (its profile sets the rate)");
        const auto bitrate = parseBitrate(arguments.bitrate);
        if (!bitrate) throw UsageError("--bitrate takes bits per second, with k, M or G (1k to 10G): 8000k, 20M; got '" + arguments.bitrate + "'");
        // Reached only when the codec takes a bitrate and the text was understood, so a malformed
        // rate is reported before the clash with --quality.
        if (!arguments.quality.empty()) throw UsageError("--quality and --bitrate exclude each other");
        movie.bitrate = *bitrate;
    }
    movie.burnIn = arguments.burnIn;
    movie.burnInFont = arguments.burnInFont;
    return movie;
}

// What a movie does not take, and what it takes from the image options.
void readMovieRequest(const CommandLine& line, ConvertArguments& arguments, MovieContainer container)
{
    ConvertRequest& request = arguments.request;
    // Each option that has no meaning for a movie is refused by name, so that it isn't ignored
    // without a word. The first one found in the order below is the one reported.
    const auto refuse = [](bool given, const std::string& option) {
        if (given) throw UsageError(option + " is not for movies");
    };
    refuse(!request.file.sampleType.empty(), "-d");
    refuse(!request.file.compression.empty(), "--compression");
    refuse(request.picture.keepOrientation, "--keep-orientation");
    refuse(request.listChunks, "--list-chunks");
    refuse(request.verify, "--verify");
    refuse(request.print0, "--print0");
    refuse(request.source.chunk.given(), "--chunk");
    // A marker asks for one file per frame, while a movie gathers its frames in a single file.
    if (FramePattern::parse(request.source.output)) throw UsageError("a movie is one file: OUT takes no frame marker");
    // Codec, quality and bitrate are checked in here, after the options that movies refuse.
    request.movie = readMovieOptions(arguments, container);
    // The review rendering unless a colour space was chosen: then the frames go in as decoded.
    if (!colorSpaceChosen(line.settings, readerArguments())) request.picture.review = true;
}

// An image file's options, checked against its format.
void readImageRequest(const CommandLine& line, ConvertArguments& arguments, FileFormat format)
{
    ConvertRequest& request = arguments.request;
    request.file.format = format;
    // --quality is left out of this test because JPEG takes it too; it has its own check next. A
    // font given alone is caught through burnIn, which its handler sets.
    if (!arguments.codec.empty() || !arguments.bitrate.empty() || arguments.burnIn)
        throw UsageError("--codec, --bitrate, --burn-in and --burn-in-font are for movies (mov, mxf, mp4)");
    if (!arguments.quality.empty()) {
        if (format != FileFormat::Jpeg) throw UsageError("--quality is for JPEG and movies");
        request.file.quality = numberIn("--quality", arguments.quality, minJpegQuality, maxJpegQuality);
    }
    const auto& types = sampleTypesOf(format);
    // An empty type means that -d was not given and is let through. The list of choices depends on
    // the format, so the handler could only store the word.
    if (!request.file.sampleType.empty() && !listed(types, request.file.sampleType))
        throw UsageError("-d for this format is one of " + joined(types) + "; got '" + request.file.sampleType + "'");
    const auto& compressions = compressionsOf(format);
    // The name is looked up among this format's compressions, so one that belongs to another
    // format fails as well. The message differs for a format that has none to offer.
    if (!request.file.compression.empty() && !parseCompression(format, request.file.compression))
        throw UsageError(compressions.empty() ? "this format takes no --compression"
                                              : "--compression for this format is one of " + compressionChoices(format));
    // Each word has passed its own check by now; this one catches the pair, and only when float
    // was asked for explicitly.
    if (request.file.compression == "aces" && request.file.sampleType == "float")
        throw UsageError("the ACES container holds half samples only");
    request.picture.colorSpace = colorSpaceToSet(format, line.settings, readerArguments());
    // --look sets the review flag too, so `--look aces` with an EXR output is also stopped here.
    if (request.picture.review && format == FileFormat::Exr) throw UsageError("--review is for display formats, not EXR");
    // Holds for images only: movies go through readMovieRequest, which has no such condition and
    // lets --resize stand without a review.
    if (!request.picture.resize.empty() && !request.picture.review) throw UsageError("--resize is for --review outputs");
    // A single input file names a single output, whatever characters the names hold.
    const bool outSequence = request.source.isSequence() && FramePattern::parse(request.source.output).has_value();
    // Without a marker in OUT, every frame of a sequence would be written to the same name.
    if (request.source.isSequence() != outSequence)
        throw UsageError(request.source.isSequence() ? "OUT needs a frame marker (#, @ or %0Nd) when IN is a sequence"
                                          : "IN needs a frame marker when OUT has one");
    checkChunkRequest(request.source.chunk, request.listChunks || request.verify);
    if (request.source.chunk.given() && !request.source.isSequence()) throw UsageError("--chunk and --chunk-size are for sequences");
    if (request.listChunks && request.verify) throw UsageError("--list-chunks and --verify exclude each other");
    if (request.print0 && !request.verify) throw UsageError("--print0 is for --verify");
    // Either number is enough to divide the frame list: a count of parts or a size for each. With
    // both at 0 there are no chunks to print.
    if (request.listChunks && request.source.chunk.parts == 0 && request.source.chunk.size == 0)
        throw UsageError("--list-chunks needs --chunk-size K or --chunk I/N");
}

// The request's options are set by line.apply(), after IN and OUT are checked.
void readRequest(const CommandLine& line, ConvertArguments& arguments)
{
    ConvertRequest& request = arguments.request;
    // Exactly two: a third word, such as a name the shell split at a space, is an error and is not
    // dropped.
    if (line.positional.size() != 2) throw UsageError("convert needs IN and OUT");
    request.source.input = line.positional[0];
    request.source.output = line.positional[1];
    // Both lookups use nothing but OUT's name, so they can come before the options are applied.
    // When the name gives a container, the movie rules are used below.
    const auto container = movieContainerFromName(request.source.output);
    const auto format = formatFromName(request.source.output);
    if (!container && !format)
        throw UsageError("'" + request.source.output + "': the extension picks the format: exr, tif, dpx, png, ppm, jpg, or a movie: mov, mxf, mp4");
    // Has to come before the readers below, which test the fields that the handlers fill; run
    // earlier, those tests would see only initial values.
    line.apply();
    // Done ahead of the readers because they branch on source.isSequence().
    decideSequence(request.source);
    if (container)
        readMovieRequest(line, arguments, *container);
    else
        readImageRequest(line, arguments, *format);
    // Placed after the branch because it concerns movies and images alike. An offset of 0 changes
    // nothing and passes for a single file.
    if (request.source.frameOffset != 0 && !request.source.isSequence()) throw UsageError("--frame-offset is for sequences");
}

} // namespace

int runConvert(const std::vector<std::string>& arguments)
{
    // The options refer to this object and the command line refers to the options, so the three
    // are declared in this order and live until the run returns.
    ConvertArguments given;
    const boost::program_options::options_description options = convertOptions(given);
    // Throws HelpRequest for --help or -h, so help is given even when IN and OUT are absent.
    const CommandLine line(arguments, options, "convert");
    readRequest(line, given);
    const ConvertRequest& request = given.request;
    // Neither reads a frame: no plug-in, no --set check.
    if (request.listChunks) {
        const int status = listChunks(request.source);
        // Throws when output was lost, so the status from the listing is returned only if the list
        // really went out.
        checkStandardOutput();  // the list is the answer asked for
        return status;
    }
    if (request.verify) {
        // Only the job count and the two reporting flags go along with the source; --threads has
        // no effect on a verification.
        const int status = verifyOutputs(request.source, request.jobs, {.records = request.print0, .quiet = request.quiet});
        if (request.print0) checkStandardOutput();  // the records are what a script acts on
        return status;
    }
    // The settings and the plug-in path are passed on here alone, the two branches above having
    // returned without them.
    return runConversion(request, line.settings, line.pluginPath);
}

} // namespace ari
