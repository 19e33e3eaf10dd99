// `ari convert` to movies, end to end: the real ari and plug-in write the movie, FFmpeg's own
// ffprobe and ffmpeg read it back.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "ConvertFixture.h"
#include "frames/TimeCodeCount.h"
#include "movie/MovieTimeCode.h"

namespace ari::test {
namespace {

// ffprobe's view of a movie's video stream: "codec_name", "profile", "pix_fmt", "width", "height",
// "nb_read_frames", "r_frame_rate", "color_primaries", "color_transfer", "color_space",
// "color_range", and "timecode" from whichever tag holds it (a stream's, a time code track's or the
// container's).
std::map<std::string, std::string> probe(const std::string& movie)
{
    // -count_frames makes ffprobe read the stream through and count, so nb_read_frames is what can
    // really be read back, not a number the container claims. The output is one key=value pair a
    // line, without section wrappers, which is the form the loop below splits.
    const auto result = testsupport::runProgram(
        {"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
         "stream=codec_name,profile,pix_fmt,width,height,nb_read_frames,r_frame_rate,color_primaries,"
         "color_transfer,color_space,color_range:stream_tags=timecode:format_tags=timecode",
         "-of", "default=noprint_wrappers=1", movie});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::map<std::string, std::string> facts;
    std::istringstream lines(result.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The split is at the first '=', so a value that holds one itself stays whole. A line
        // without one is passed over.
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "TAG:timecode") key = "timecode";
        // The first value of a key stays. The time code can be printed for both the stream and the
        // container, and a later one must not replace an earlier one.
        if (!facts.contains(key)) facts[key] = value;
    }
    return facts;
}

// Every frame of the movie as 16-bit RGB, decoded by ffmpeg.
std::vector<std::uint16_t> decodedFrames(const std::string& movie)
{
    const auto result = testsupport::runProgram({"ffmpeg", "-v", "error", "-i", movie, "-f", "rawvideo", "-pix_fmt", "rgb48le", "-"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Two bytes make a sample. The vector holds all frames end to end, width * height * 3 samples
    // each, so callers check its size before they index a frame in it.
    std::vector<std::uint16_t> samples(result.out.size() / 2);
    // The low byte comes first: 0x34 0x12 gives 0x1234. Without the casts to unsigned char, a byte
    // of 0x80 or more could be widened as a negative number and set the high bits of the sample.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint16_t>(static_cast<unsigned char>(result.out[2 * i]) |
                                                static_cast<unsigned char>(result.out[2 * i + 1]) << 8);
    return samples;
}

// The types of a file's top-level boxes (ISO base media, QuickTime atoms), in file order.
std::vector<std::string> topLevelBoxes(const std::string& movie)
{
    const std::string bytes = readText(movie);
    std::vector<std::string> types;
    std::size_t at = 0;
    // A box begins with a 4-byte big-endian size, which counts the header too, and a 4-byte type.
    // With fewer than 8 bytes left there is no further header to read.
    while (at + 8 <= bytes.size()) {
        const auto byte = [&](std::size_t i) { return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])); };
        std::uint64_t size = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        types.push_back(bytes.substr(at + 4, 4));
        // A size of 1 says that the real size is in the 8 bytes after the type, as for a large
        // mdat.
        if (size == 1 && at + 16 <= bytes.size()) {
            size = 0;
            for (std::size_t i = 8; i < 16; ++i) size = size << 8 | byte(i);
        }
        // The type is already in the list, so a last box that runs to the end of the file is still
        // reported. Stopping at any size below 8 also keeps the loop from standing still on a size
        // of 0, or on a size of 1 whose long form is cut off.
        if (size < 8) break;  // 0: to the end of the file
        at += size;
    }
    return types;
}

// PSNR of BT.709 luma between two RGB images of 16-bit codes, from `first` of each.
double lumaPsnr(const std::uint16_t* a, const std::uint16_t* b, std::size_t pixels)
{
    double squares = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        // Luma is scaled to 0..1, so the peak in the PSNR formula is 1 and drops out of it.
        const auto luma = [&](const std::uint16_t* p) {
            return (0.2126 * p[3 * i] + 0.7152 * p[3 * i + 1] + 0.0722 * p[3 * i + 2]) / 65535.0;
        };
        const double d = luma(a) - luma(b);
        squares += d * d;
    }
    // The mean squared error is squares / pixels, so 10 * log10(1 / error) is what is written
    // here. A luma difference of 0.01 at every pixel gives 10 * log10(1 / 0.0001) = 40 dB.
    // Identical images would divide by zero and get 200 instead, above any limit the tests compare
    // with.
    return squares == 0 ? 200.0 : 10.0 * std::log10(pixels / squares);
}

// Adds the clip that most tests here convert. Its frames are clip.1001.ari to clip.1008.ari, so
// decoded frame i, counted from 0, is file 1001 + i. Tests remove, cut short or replace single
// frames of it by name.
class MovieConvert : public ConvertFixture {
protected:
    // An 8-frame clip at 23.976 fps from 01:00:00:20, each frame exposed differently so that no
    // two are alike.
    std::string clip()
    {
        // The labels step by one frame and carry at 24, from :23 to the next second. Frame 1004
        // holds 01:00:00:23, which the test of a later start relies on.
        const char* timeCodes[] = {"01:00:00:20", "01:00:00:21", "01:00:00:22", "01:00:00:23",
                                   "01:00:01:00", "01:00:01:01", "01:00:01:02", "01:00:01:03"};
        const char* exposureIndices[] = {"400", "500", "640", "800", "1000", "1280", "1600", "2000"};
        for (int i = 0; i < 8; ++i)
            make("clip." + std::to_string(1001 + i) + ".ari",
                 {"--width", "320", "--height", "180", "--ei", exposureIndices[i], "--timecode", timeCodes[i],
                  "--fps", "23.976"});
        return path("clip.####.ari");
    }
};

// No --codec is given, so the extension alone chooses the codec, its profile and the pixel format.
// The rate must come out as the exact fraction 24000/1001, although the frames were made with the
// rounded 23.976.
TEST_F(MovieConvert, EachContainerTakesItsDefaultCodecWithTheClipsRateTimeCodeAndBt709Tags)
{
    const std::string in = clip();
    struct Case {
        std::string name, codec, profile, pixelFormat;
    };
    for (const Case& c : std::vector<Case>{{"m.mov", "prores", "HQ", "yuv422p10le"},
                                           {"m.mxf", "dnxhd", "DNXHR HQX", "yuv422p10le"},
                                           {"m.mp4", "h264", "High", "yuv420p"}}) {
        const auto converted = convert({"-q", in, path(c.name)});
        ASSERT_EQ(converted.exitCode, 0) << c.name << converted.all();
        // Not const, because operator[] on a map inserts a missing key. A fact ffprobe did not
        // print therefore reads as an empty string and fails its comparison, without a crash.
        auto facts = probe(path(c.name));
        EXPECT_EQ(facts["codec_name"], c.codec) << c.name;
        EXPECT_EQ(facts["profile"], c.profile) << c.name;
        EXPECT_EQ(facts["pix_fmt"], c.pixelFormat) << c.name;
        EXPECT_EQ(facts["width"], "320") << c.name;
        EXPECT_EQ(facts["height"], "180") << c.name;
        EXPECT_EQ(facts["nb_read_frames"], "8") << c.name;
        EXPECT_EQ(facts["r_frame_rate"], "24000/1001") << c.name;
        EXPECT_EQ(facts["timecode"], "01:00:00:20") << c.name;
        EXPECT_EQ(facts["color_primaries"], "bt709") << c.name;
        EXPECT_EQ(facts["color_transfer"], "bt709") << c.name;
        EXPECT_EQ(facts["color_space"], "bt709") << c.name;
        EXPECT_EQ(facts["color_range"], "tv") << c.name;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

// Ties the movie path to the still image path: the same frame, written once through the codec and
// once as a PPM with --review, must look alike.
TEST_F(MovieConvert, AProResHqFrameIsTheReviewRenderingOfItsFrame)
{
    const std::string in = clip();
    ASSERT_EQ(convert({"-q", in, path("m.mov")}).exitCode, 0);
    const auto review = convert({"-q", "--review", "--frames", "1003", in, path("r.####.ppm")});
    ASSERT_EQ(review.exitCode, 0) << review.all();
    const ImageRead reference = readImage(path("r.1003.ppm"), OIIO::TypeDesc::UINT16);
    const std::vector<std::uint16_t> movie = decodedFrames(path("m.mov"));
    // The size of a frame of clip(), which is converted here without a resize.
    const std::size_t pixels = 320 * 180;
    // These checks must come before the pointer arithmetic below, which would read past the
    // vectors if a frame were missing or of another size.
    ASSERT_EQ(movie.size(), 8 * pixels * 3);
    ASSERT_EQ(reference.samples.size(), pixels * 3);
    // The movie begins at frame 1001, so frame 1003 is its third, two frames of pixels * 3 samples
    // in.
    const double psnr = lumaPsnr(movie.data() + 2 * pixels * 3, reference.samples.data(), pixels);
    std::cout << "luma PSNR of a ProRes HQ frame against --review: " << psnr << " dB" << std::endl;
    // 40 dB is a root mean square luma error of 1% of full scale, which leaves room for the
    // codec's loss and the 10-bit 4:2:2 conversion.
    EXPECT_GE(psnr, 40.0);
    // Frames are in list order: the neighbours are further from it (the scene moves).
    EXPECT_GT(psnr, lumaPsnr(movie.data() + 3 * pixels * 3, reference.samples.data(), pixels));
}

// With a colour space set, the frames go in without the default rendering, and the tags must not
// claim BT.709 primaries or transfer for them. LogC has no tag of its own here and is expected as
// "unknown", while Video_ITU2020 has BT.2020 tags for both primaries and matrix.
TEST_F(MovieConvert, AChosenColourSpaceGoesInAsDecodedTaggedAsWhatItIs)
{
    const std::string in = clip();
    ASSERT_EQ(convert({"-q", "--set", "colorspace=LogC_WideGamut", in, path("log.mov")}).exitCode, 0);
    auto log = probe(path("log.mov"));
    EXPECT_EQ(log["color_primaries"], "unknown");
    EXPECT_EQ(log["color_transfer"], "unknown");
    EXPECT_EQ(log["color_space"], "bt709");  // the matrix the frames were converted with
    EXPECT_EQ(log["pix_fmt"], "yuv422p10le");
    ASSERT_EQ(convert({"-q", "--set", "colorspace=Video_ITU2020", in, path("v.mov")}).exitCode, 0);
    auto video = probe(path("v.mov"));
    EXPECT_EQ(video["color_primaries"], "bt2020");
    EXPECT_EQ(video["color_space"], "bt2020nc");
    // LogC is flatter than the review rendering of the same frame.
    ASSERT_EQ(convert({"-q", in, path("review.mov")}).exitCode, 0);
    // Compares the first frame of each movie, as 320 * 180 pixels are one frame. Both decoded
    // vectors are temporaries that live to the end of the whole expression, so the pointers stay
    // valid during the call. Below 30 dB means a root mean square luma difference of over 3%, far
    // more than the codec alone may cause in the 40 dB test above.
    EXPECT_LT(lumaPsnr(decodedFrames(path("log.mov")).data(), decodedFrames(path("review.mov")).data(), 320 * 180), 30.0);
}

// The start is read from the label of the first frame converted, not worked out from frame
// numbers. An offset of 10 leaves it at 01:00:00:20, where counting by number would give
// 01:00:01:06. Beginning at frame 1004 gives that frame's own 01:00:00:23.
TEST_F(MovieConvert, TheStartTimeCodeIsTheFirstFramesOwnWhateverTheFrameOffset)
{
    const std::string in = clip();
    ASSERT_EQ(convert({"-q", "--frame-offset", "10", in, path("m.mov")}).exitCode, 0);
    EXPECT_EQ(probe(path("m.mov"))["timecode"], "01:00:00:20");
    ASSERT_EQ(convert({"-q", "--frames", "1004-1008", in, path("late.mov")}).exitCode, 0);
    EXPECT_EQ(probe(path("late.mov"))["timecode"], "01:00:00:23");
}

// The labels as moved for the movie's start: across midnight, drop frame across a minute that
// skips labels, and labels that do not count at the rate.
TEST(MovieTimeCode, ShiftedLabelsCountAtTheirRate)
{
    // moved is empty where the label cannot be counted at the rate, so that a bad label is told
    // apart from a valid result.
    struct Case {
        std::string label;
        long frames;
        double fps;
        std::optional<std::string> moved;
    };
    // 23.976 counts in whole frames of 24: :20 plus 10 is 30, one second and 6 frames. Going back
    // three whole days and one frame must wrap as often as needed, not once. Drop frame at 29.97
    // skips ;00 and ;01 at the start of a minute, so 01:00:59;29 is followed by 01:01:00;02, but
    // at a tenth minute it skips nothing. The refused labels are frame 24 at 24 fps, a ';' at 25
    // fps, the skipped 01:01:00;00 and an empty label.
    for (const Case& c : std::vector<Case>{{"01:00:00:20", 10, 24000.0 / 1001, "01:00:01:06"},
                                           {"23:59:59:23", 1, 24, "00:00:00:00"},
                                           {"00:00:00:00", -1, 24, "23:59:59:23"},
                                           {"00:00:00:00", -3 * 24 * 3600L * 24 - 1, 24, "23:59:59:23"},
                                           {"01:00:59;29", 1, 29.97, "01:01:00;02"},
                                           {"01:01:00;02", -1, 29.97, "01:00:59;29"},
                                           {"01:09:59;29", 1, 29.97, "01:10:00;00"},
                                           {"00:00:00;00", -1, 59.94, "23:59:59;59"},
                                           {"01:00:00:24", 0, 24, std::nullopt},
                                           {"01:00:00;10", 0, 25, std::nullopt},
                                           {"01:01:00;00", 0, 29.97, std::nullopt},
                                           {"", 0, 24, std::nullopt}})
        EXPECT_EQ(shiftedTimeCode(c.label, c.frames, c.fps), c.moved) << c.label << " " << c.frames << " at " << c.fps;
}

// The header marks no drop frame: the movie counts the way the frames' labels do, read where the
// two counts part. A fake header reader gives each frame's label; frame numbers step by one.
TEST(MovieTimeCode, DropFrameIsReadWhereTheTwoCountsPart)
{
    // Tasks are numbered from 1 with paths "f1", "f2" and so on, from which the fake reader gets
    // the frame number back. missing counts from 0, so tasksOf(8, 2) marks f3 as absent, and the
    // default of -1 marks none.
    const auto tasksOf = [](int count, int missing = -1) {
        std::vector<FrameTask> tasks;
        for (int i = 0; i < count; ++i) tasks.push_back({1 + i, "f" + std::to_string(1 + i), "", i != missing});
        return tasks;
    };
    struct Case {
        std::string name;
        std::vector<FrameTask> tasks;
        double fps;
        std::string firstLabel;  // frame 1's; the rest count on from it
        bool dropFrame;          // how the fake frames count
        std::vector<std::string> unreadable;
        bool expected;
    };
    // From 00:00:59:28 the two counts agree on f1 and f2 and part at f3: drop frame reads
    // 00:01:00:02 there, non-drop 00:01:00:00. Two frames therefore cannot tell and give false.
    // With f3 missing or unreadable, a later frame must decide, such as f4 with :03 against :01.
    // With f1 unreadable, the count has to start from another frame. A first label of 00:01:00:00
    // does not exist in drop frame, so it settles the question at once.
    const std::vector<Case> cases = {
        {"drop frame across a minute", tasksOf(8), 29.97, "00:00:59:28", true, {}, true},
        {"at 59.94", tasksOf(8), 59.94, "00:00:59:58", true, {}, true},
        {"non-drop across a minute", tasksOf(8), 29.97, "00:00:59:28", false, {}, false},
        {"inside one minute", tasksOf(2), 29.97, "00:00:59:28", true, {}, false},
        {"across a tenth minute, which skips nothing", tasksOf(8), 29.97, "00:09:59:28", true, {}, false},
        {"at 25", tasksOf(8), 25, "00:00:59:23", false, {}, false},
        {"a first label drop frame skips", tasksOf(8), 29.97, "00:01:00:00", false, {}, false},
        {"the frame where they part is missing", tasksOf(8, 2), 29.97, "00:00:59:28", true, {}, true},
        {"and unreadable", tasksOf(8), 29.97, "00:00:59:28", true, {"f3"}, true},
        {"the first frame unreadable", tasksOf(8), 29.97, "00:00:59:27", true, {"f1"}, true},
    };
    for (const Case& c : cases) {
        // Character 8 is the separator before the frames. Setting it to ';' or ':' makes
        // shiftedTimeCode count the fake clip in the chosen way: 00:00:59:28 becomes 00:00:59;28
        // for a drop-frame case.
        const std::string countingLabel = c.firstLabel.substr(0, 8) + (c.dropFrame ? ";" : ":") + c.firstLabel.substr(9);
        const auto readClock = [&](const std::string& path) -> std::optional<FrameClock> {
            if (std::find(c.unreadable.begin(), c.unreadable.end(), path) != c.unreadable.end()) return std::nullopt;
            const long frame = std::stol(path.substr(1));
            // f1 has the first label itself, hence frame - 1. value() throws if the label does not
            // count at the rate, so a mistaken row in the table ends the test with an error and is
            // not taken for an unreadable frame.
            std::string label = shiftedTimeCode(countingLabel, frame - 1, c.fps).value();
            label[8] = ':';  // as the header reads
            return FrameClock{label, c.fps};
        };
        EXPECT_EQ(countsDropFrame(c.tasks, readClock), c.expected) << c.name;
    }
    // A sequence that cannot be read costs a few reads, not one a frame.
    int reads = 0;
    // With no label readable at all the answer is false, and the search must give up early: at
    // most 10 reads for 1000 tasks.
    EXPECT_FALSE(countsDropFrame(tasksOf(1000), [&](const std::string&) -> std::optional<FrameClock> {
        ++reads;
        return std::nullopt;
    }));
    EXPECT_LE(reads, 10);
}

// ffprobe reads the start (with ';' where the track's drop-frame flag is set); counted on to the
// fourth frame, past the minute, it is that frame's own label.
TEST_F(MovieConvert, TheTimeCodeTrackCountsDropFrameAsTheFramesDo)
{
    struct Case {
        std::string fps, start, movie, fourth;
    };
    // The fourth label is three frames on. 00:00:59;28 goes to ;29, then 00:01:00;02 and ;03,
    // while the non-drop clip goes to :29, then 00:01:00:00 and :01. At 59.94 four labels are
    // skipped, so ;58 goes to ;59, then ;04 and ;05.
    for (const Case& c : std::vector<Case>{{"29.97", "00:00:59;28", "d.mov", "00:01:00;03"},
                                           {"29.97", "00:00:59;28", "d.mxf", "00:01:00;03"},
                                           {"59.94", "00:00:59;58", "d60.mov", "00:01:00;05"},
                                           {"29.97", "00:00:59:28", "n.mov", "00:01:00:01"}}) {
        // The movie's name is part of the input's name, so the clips of the four cases lie side by
        // side in one directory without mixing.
        const std::string in = make(c.movie + ".####.ari", {"--width", "320", "--height", "180", "--fps", c.fps,
                                                            "--timecode", c.start, "--frames", "1-6"});
        const auto converted = convert({"-q", in, path(c.movie)});
        ASSERT_EQ(converted.exitCode, 0) << c.movie << converted.all();
        const std::string start = probe(path(c.movie))["timecode"];
        EXPECT_EQ(start, c.start) << c.movie;
        // The separator ffprobe printed decides how this counts. A track without its drop-frame
        // flag would give a start with ':' and arrive at 00:01:00:01 instead of ;03.
        EXPECT_EQ(shiftedTimeCode(start, 3, std::stod(c.fps)), c.fourth) << c.movie;
        // Reads the label from the source frame too, so that the expected value is checked against
        // the clip and not just against shiftedTimeCode.
        const auto info = runAri({"info", path(c.movie + ".0004.ari")}, cleanEnvironment);
        std::string label = c.fourth;
        label[8] = ':';  // the header's form
        EXPECT_NE(info.out.find("time code " + label), std::string::npos) << info.all();
    }
}

// By default a missing or damaged frame ends the run without a movie. With --skip-bad-frames the
// frame before it is shown again, so the movie keeps its length and later frames keep their place
// in time.
TEST_F(MovieConvert, ABadFrameStopsTheMovieUnlessSkippedWhenThePreviousOneIsHeld)
{
    const std::string in = clip();
    std::filesystem::remove(path("clip.1004.ari"));
    const auto stopped = convert({"-q", in, path("m.mov")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("1004"), std::string::npos) << stopped.err;
    EXPECT_FALSE(std::filesystem::exists(path("m.mov")));
    // A damaged frame, found only when decoded.
    std::filesystem::resize_file(path("clip.1006.ari"), 4096);
    // The range begins after the missing 1004, so the damaged 1006 is the frame that stops this
    // run.
    const auto damaged = convert({"-q", "--frames", "1005-1008", in, path("d.mov")});
    EXPECT_EQ(damaged.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(path("d.mov")));
    EXPECT_FALSE(temporaryFilesLeft());

    const auto held = convert({"--skip-bad-frames", in, path("m.mov")});
    // The movie is written, yet the exit code is still 1, so that a script learns of the bad
    // frames.
    EXPECT_EQ(held.exitCode, 1) << held.all();
    EXPECT_NE(held.err.find("holds the frame before"), std::string::npos) << held.err;
    EXPECT_EQ(probe(path("m.mov"))["nb_read_frames"], "8");
    const std::vector<std::uint16_t> frames = decodedFrames(path("m.mov"));
    const std::size_t frame = 320 * 180 * 3;
    ASSERT_EQ(frames.size(), 8 * frame);
    // Compares decoded frames a and b, counted from 0. Exact equality can be asked for because
    // ProRes codes every frame by itself: the same picture put in twice decodes to the same
    // samples.
    const auto same = [&](int a, int b) { return std::equal(&frames[a * frame], &frames[(a + 1) * frame], &frames[b * frame]); };
    EXPECT_TRUE(same(2, 3));   // 1004 (missing) holds 1003
    EXPECT_TRUE(same(4, 5));   // 1006 (damaged) holds 1005
    // A control: 1002 and 1003 are both good and differ in exposure, so the equalities above do
    // not come from a movie of identical frames.
    EXPECT_FALSE(same(1, 2));

    // A bad first frame: the first good one stands in, and the time code counts back to it.
    const auto first = convert({"--skip-bad-frames", "--frames", "1000-1002", in, path("f.mov")});
    // Frame 1000 does not exist and has no frame before it to hold, so 1001 is shown in its place.
    // Its label 01:00:00:20 belongs to the second frame of the movie, so the track must start one
    // earlier, at :19.
    EXPECT_EQ(first.exitCode, 1) << first.all();
    EXPECT_NE(first.err.find("frame 1000 of the movie shows frame 1001"), std::string::npos) << first.err;
    EXPECT_EQ(probe(path("f.mov"))["timecode"], "01:00:00:19");
    const std::vector<std::uint16_t> start = decodedFrames(path("f.mov"));
    ASSERT_EQ(start.size(), 3 * frame);
    EXPECT_TRUE(std::equal(&start[0], &start[frame], &start[frame]));
}

// An encoder is opened for one picture size, here that of the first frame. A frame of another size
// counts as bad: it stops the movie, or is replaced by the frame before it when bad frames are
// skipped.
TEST_F(MovieConvert, AFrameOfAnotherSizeStopsTheMovieUnlessHeldAndNoGoodFrameIsNoMovie)
{
    const std::string in = clip();
    // Replaces the third frame of the clip with one of half the width and height.
    make("clip.1003.ari", {"--width", "160", "--height", "90", "--fps", "23.976"});
    const auto stopped = convert({"-q", in, path("m.mov")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("160x90 is not the movie's size, 320x180"), std::string::npos) << stopped.err;
    EXPECT_FALSE(std::filesystem::exists(path("m.mov")));
    const auto held = convert({"-q", "--skip-bad-frames", in, path("m.mov")});
    EXPECT_EQ(held.exitCode, 1) << held.all();
    const std::vector<std::uint16_t> frames = decodedFrames(path("m.mov"));
    const std::size_t frame = 320 * 180 * 3;
    ASSERT_EQ(frames.size(), 8 * frame);
    EXPECT_TRUE(std::equal(&frames[1 * frame], &frames[2 * frame], &frames[2 * frame]));  // 1003 holds 1002

    // Neither frame of this range exists. Skipping needs at least one good frame to show, so there
    // is nothing to write even with the option.
    const auto none = convert({"-q", "--skip-bad-frames", "--frames", "2000-2001", in, path("none.mov")});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no movie written"), std::string::npos) << none.err;
    EXPECT_FALSE(std::filesystem::exists(path("none.mov")));
    EXPECT_FALSE(temporaryFilesLeft());
}

// A job that cannot start (no font for the burn-in) and an encoder that refuses the frames at
// open (an odd size for 4:2:0) end the run with the reason, exit 1 and leave no file.
TEST_F(MovieConvert, AJobThatCannotStartOrAnEncoderThatRefusesLeavesNothing)
{
    const std::string in = clip();
    std::filesystem::create_directory(path("fonts"));
    // A fontconfig setup whose one font folder is empty, so that a search for a font finds
    // nothing, whatever the machine has installed.
    std::ofstream(path("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << path("fonts") << "</dir><cachedir>"
                                      << path("cache") << "</cachedir></fontconfig>\n";
    testsupport::Environment noFonts = cleanEnvironment;
    noFonts["FONTCONFIG_FILE"] = path("fonts.conf");
    // Several jobs are asked for, so the run must still end, with the reason and without a file,
    // when the workers cannot start.
    const auto noFont = runAri({"convert", "-q", "--burn-in", "--jobs", "3", in, path("m.mov")}, noFonts);
    EXPECT_EQ(noFont.exitCode, 1) << noFont.all();
    EXPECT_NE(noFont.err.find("no monospace font"), std::string::npos) << noFont.err;
    EXPECT_FALSE(std::filesystem::exists(path("m.mov")));

    // 4:2:0 halves the colour planes in both directions, which 161x91 does not allow.
    const auto refused = convert({"-q", "--resize", "161x91", in, path("m.mp4")});
    EXPECT_EQ(refused.exitCode, 1) << refused.all();
    EXPECT_NE(refused.err.find("h264"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("m.mp4")));
    EXPECT_FALSE(temporaryFilesLeft());
}

// The same clip is converted with and without the burn-in, and the two are compared by region.
// Doubling the size shows the order of the steps: the box is looked for at its place in the
// 640x360 picture.
TEST_F(MovieConvert, BurnInGoesInTheBottomLeftCornerAfterTheResize)
{
    const std::string in = clip();
    ASSERT_EQ(convert({"-q", "--resize", "200%", in, path("plain.mov")}).exitCode, 0);
    ASSERT_EQ(convert({"-q", "--resize", "200%", "--burn-in", in, path("burnt.mov")}).exitCode, 0);
    auto facts = probe(path("burnt.mov"));
    EXPECT_EQ(facts["width"], "640");
    EXPECT_EQ(facts["height"], "360");
    const std::vector<std::uint16_t> plain = decodedFrames(path("plain.mov")), burnt = decodedFrames(path("burnt.mov"));
    ASSERT_EQ(plain.size(), burnt.size());
    // How much a region of the first frame changed, on average, in codes.
    const auto change = [&](int x0, int y0, int x1, int y1) {
        // The samples are promoted to int before the subtraction, so a negative difference is kept
        // and abs gives its size. The upper bounds x1 and y1 are not included, which matches the
        // count of samples in the division below.
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                for (int c = 0; c < 3; ++c) sum += std::abs(plain[(y * 640 + x) * 3 + c] - burnt[(y * 640 + x) * 3 + c]);
        return sum / ((x1 - x0) * (y1 - y0) * 3);
    };
    // Of 65535 codes, 2000 is about 3% and 300 about 0.5%. The gap separates a drawn box from the
    // small changes the encoder makes elsewhere.
    EXPECT_GT(change(8, 300, 120, 350), 2000.0);  // the box and its text
    EXPECT_LT(change(400, 20, 630, 200), 300.0);  // the top right: only the codec's noise
}

// Frame 0 of a sequence has its number burnt in like any other; a single file has none.
TEST_F(MovieConvert, BurnInNumbersEveryFrameOfASequenceFrameZeroToo)
{
    // Writes z.0000.ari and z.0001.ari. The first is then converted both as part of the sequence
    // and by its own name, so the source picture is the same and the burnt-in text is what can
    // differ.
    make("z.####.ari", {"--width", "320", "--height", "180", "--frames", "0-1"});
    ASSERT_EQ(convert({"-q", "--burn-in", path("z.####.ari"), path("seq.mov")}).exitCode, 0);
    ASSERT_EQ(convert({"-q", "--burn-in", path("z.0000.ari"), path("one.mov")}).exitCode, 0);
    const std::vector<std::uint16_t> sequence = decodedFrames(path("seq.mov")), single = decodedFrames(path("one.mov"));
    const std::size_t frame = 320 * 180 * 3;
    ASSERT_EQ(sequence.size(), 2 * frame);
    ASSERT_EQ(single.size(), frame);
    // Compares one frame's worth of samples from the start of both movies. The size checks above
    // ensure that the sequence has that many.
    EXPECT_FALSE(std::equal(single.begin(), single.end(), sequence.begin()));
}

// --burn-in-font burns in with the file given, without fontconfig (here with no fonts at all),
// and implies --burn-in; a font that will not do stops the run before anything is written.
TEST_F(MovieConvert, BurnInFontIsTheFileGivenAndAProportionalOneIsRefused)
{
    const std::string in = clip();
    // The test needs the DejaVu fonts installed in this folder.
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/";
    std::filesystem::create_directory(path("fonts"));
    std::ofstream(path("fonts.conf")) << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << path("fonts") << "</dir><cachedir>"
                                      << path("cache") << "</cachedir></fontconfig>\n";
    testsupport::Environment noFonts = cleanEnvironment;
    noFonts["FONTCONFIG_FILE"] = path("fonts.conf");
    // Passes --burn-in-font without --burn-in, so a difference from the plain movie also shows
    // that the one implies the other. EXPECT is used since a gtest ASSERT cannot stand in a
    // function that returns a value.
    const auto burnt = [&](const std::string& font, const std::string& out) {
        const auto result = runAri({"convert", "-q", "--frames", "1001", "--burn-in-font", font, in, path(out)}, noFonts);
        EXPECT_EQ(result.exitCode, 0) << result.all();
        return decodedFrames(path(out));
    };
    ASSERT_EQ(convert({"-q", "--frames", "1001", in, path("plain.mov")}).exitCode, 0);
    const std::vector<std::uint16_t> plain = decodedFrames(path("plain.mov")), bold = burnt(dejaVu + "DejaVuSansMono-Bold.ttf", "bold.mov"),
                                     book = burnt(dejaVu + "DejaVuSansMono.ttf", "book.mov");
    ASSERT_EQ(bold.size(), plain.size());
    EXPECT_NE(bold, plain);
    EXPECT_NE(book, plain);
    // Two weights of the same family must give different pictures, which one fallback font used
    // for both would not.
    EXPECT_NE(bold, book);

    const std::string serif = dejaVu + "DejaVuSerif-Bold.ttf";
    const auto refused = convert({"-q", "--burn-in", "--burn-in-font", serif, in, path("serif.mov")});
    EXPECT_EQ(refused.exitCode, 1) << refused.all();
    EXPECT_NE(refused.err.find("the font " + serif + " is not monospaced"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("serif.mov")));
    EXPECT_FALSE(temporaryFilesLeft());
}

// The process is stopped in the middle of writing and must remove its temporary file before it
// ends.
TEST_F(MovieConvert, AnInterruptedEncodeLeavesNoFile)
{
    // 48 frames of 1920x1080 make the encode long enough for the signal to arrive while it is
    // running.
    make("big.####.ari", {"--width", "1920", "--height", "1080", "--scene", "gradient", "--frames", "1-48"});
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t child = testsupport::startProgram(
            {ARI_PROGRAM_PATH, "convert", "-q", path("big.####.ari"), path("big.mov")}, cleanEnvironment);
        // Stop it once the temporary movie holds some frames.
        for (int i = 0; i < 5000; ++i) {
            // Looks for a temporary file of over 1,000,000 bytes, past what a bare header would
            // take. The loop is bounded at 5000 waits of 2 ms, about 10 seconds, after which the
            // signal is sent anyway and the checks decide.
            bool growing = false;
            for (const auto& entry : std::filesystem::directory_iterator(path("")))
                growing = growing || (entry.path().filename().string().starts_with(".ari-tmp-") && entry.file_size() > 1000000);
            if (growing) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        kill(child, signal);
        const int status = testsupport::waitForProgram(child);
        // The process must die of the signal itself and not exit with a code of its own, so that a
        // calling shell sees the interruption.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_FALSE(std::filesystem::exists(path("big.mov")));
        // This also matters to the next signal's turn: a large temporary file left here would make
        // its wait end at once.
        EXPECT_FALSE(temporaryFilesLeft()) << strsignal(signal);
    }
}

TEST_F(MovieConvert, ASingleFileIsAOneFrameMovieAndNoClobberKeepsAMovie)
{
    const std::string in = make("one.ari", {"--width", "320", "--height", "180"});
    ASSERT_EQ(convert({"-q", in, path("one.mp4")}).exitCode, 0);
    EXPECT_EQ(probe(path("one.mp4"))["nb_read_frames"], "1");
    // The content is not a movie at all, so even a rewrite of the same frames would show. Keeping
    // the file counts as success, with exit code 0.
    std::ofstream(path("kept.mov")) << "precious";
    const auto kept = convert({"--no-clobber", in, path("kept.mov")});
    EXPECT_EQ(kept.exitCode, 0) << kept.all();
    EXPECT_EQ(readText(path("kept.mov")), "precious");
}

// In an MP4 the moov box is the index and mdat holds the frames. With moov first, a player can
// begin before it has the whole file.
TEST_F(MovieConvert, AnMp4HasItsIndexBeforeItsFrames)
{
    const std::string in = clip();
    ASSERT_EQ(convert({"-q", in, path("m.mp4")}).exitCode, 0);
    const std::vector<std::string> boxes = topLevelBoxes(path("m.mp4"));
    const auto index = std::find(boxes.begin(), boxes.end(), "moov"), frames = std::find(boxes.begin(), boxes.end(), "mdat");
    // Both must be found before their order means anything: a missing moov would be the end
    // iterator.
    ASSERT_NE(index, boxes.end());
    ASSERT_NE(frames, boxes.end());
    EXPECT_LT(index, frames);
    // Moved whole: every frame still decodes.
    EXPECT_EQ(probe(path("m.mp4"))["nb_read_frames"], "8");
    EXPECT_EQ(decodedFrames(path("m.mp4")).size(), 8u * 320 * 180 * 3);
}

// The title tag is the clip name as the header holds it, without its control characters.
TEST_F(MovieConvert, NoControlCharacterOfAClipNameReachesTheTitleTag)
{
    const std::string in = make("named.ari", {"--width", "320", "--height", "180"});
    {
        // The literal is split because a hex escape takes in every hex digit after it: "\x01B"
        // would be read as one character, and so would "\x85E".
        const char name[] = "A\x01" "B\nC\x1b[2JD\xc2\x85" "E";  // C0 and C1 (U+0085, as UTF-8)
        std::fstream file(in, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(1688);  // the header's camera clip name
        // sizeof counts the closing zero, so that is written after the name. The enclosing block
        // closes the file before ari reads it.
        file.write(name, sizeof name);
    }
    for (const char* movie : {"t.mov", "t.mp4"}) {
        ASSERT_EQ(convert({"-q", in, path(movie)}).exitCode, 0) << movie;
        const auto probed = testsupport::runProgram({"ffprobe", "-v", "error", "-show_entries", "format_tags=title", "-of",
                                                     "default=noprint_wrappers=1:nokey=1", path(movie)});
        // Each control character turns into one space, and the two bytes of U+0085 count as one
        // character. The harmless rest of the escape sequence, "[2J", stays as text.
        EXPECT_EQ(probed.out, "A B C [2JD E\n") << movie;
    }
}

// Found before any frame is decoded: the damaged frame is never reached.
TEST_F(MovieConvert, AFolderAtOutIsRefusedBeforeTheEncode)
{
    const std::string in = clip();
    std::filesystem::resize_file(path("clip.1004.ari"), 4096);
    std::filesystem::create_directory(path("m.mov"));
    // --no-clobber is tried too, since a folder at OUT must not pass for an existing movie that is
    // kept with exit code 0.
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--no-clobber"}}) {
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-q", in, path("m.mov")});
        const auto refused = convert(arguments);
        EXPECT_EQ(refused.exitCode, 1) << refused.all();
        EXPECT_NE(refused.err.find("m.mov: a folder is in the way"), std::string::npos) << refused.err;
        // Frame 1004 is damaged and would be named if it had been decoded, so its absence from the
        // message shows that the refusal came first.
        EXPECT_EQ(refused.err.find("1004"), std::string::npos) << refused.err;
    }
    EXPECT_TRUE(std::filesystem::is_directory(path("m.mov")));
    EXPECT_FALSE(temporaryFilesLeft());
}

// The input could be reported both when its header is read and when its frame is decoded, but the
// user should see one message.
TEST_F(MovieConvert, AMissingInputIsNamedOnce)
{
    const std::string missing = path("x.ari");
    const auto result = convert({"-q", missing, path("x.mov")});
    EXPECT_EQ(result.exitCode, 1) << result.all();
    const std::size_t first = result.err.find(missing);
    ASSERT_NE(first, std::string::npos) << result.err;
    // The search goes on one character after the first match, so any second mention of the path is
    // found.
    EXPECT_EQ(result.err.find(missing, first + 1), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("cannot open"), std::string::npos) << result.err;
}

// A wrong combination of options ends with exit code 2, apart from the 1 of a run that failed.
// Each case checks part of its own message, so that a refusal for some other reason does not pass.
TEST_F(MovieConvert, OptionsAMovieCannotTakeAreUsageErrors)
{
    const std::string in = clip();
    struct Case {
        std::vector<std::string> arguments;
        std::string reason;  // part of the usage message
    };
    // The limits are tested just past their edge, as with 52 for a quality that ends at 51. The
    // last case names a single frame, where an offset has no sequence to renumber.
    const std::vector<Case> cases = {
        {{"--codec", "prores_hq", in, path("x.mp4")}, "one of h264, h265; got 'prores_hq'"},  // not held by MP4
        {{"--codec", "h265", in, path("x.mxf")}, "got 'h265'"},
        {{"--codec", "vp9", in, path("x.mov")}, "got 'vp9'"},
        {{"--quality", "20", in, path("x.mov")}, "prores_hq takes none"},  // ProRes: the profile sets the rate
        {{"--bitrate", "20M", in, path("x.mxf")}, "dnxhr_hqx takes none"},
        {{"--quality", "52", in, path("x.mp4")}, "--quality takes a whole number from 0 to 51"},
        {{"--bitrate", "fast", in, path("x.mp4")}, "--bitrate takes bits per second"},
        {{"--quality", "18", "--bitrate", "8M", in, path("x.mp4")}, "--quality and --bitrate exclude each other"},
        {{"-d", "uint8", in, path("x.mov")}, "-d is not for movies"},
        {{"--compression", "zip", in, path("x.mov")}, "--compression is not for movies"},
        {{"--chunk", "1/2", in, path("x.mov")}, "--chunk is not for movies"},
        {{"--verify", in, path("x.mov")}, "--verify is not for movies"},
        {{in, path("x.####.mov")}, "OUT takes no frame marker"},
        {{"--codec", "h264", in, path("x.####.exr")}, "are for movies"},
        {{"--burn-in", in, path("x.####.png")}, "are for movies"},
        {{"--burn-in-font", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", in, path("x.####.png")}, "are for movies"},
        {{"--frame-offset", "3", path("clip.1001.ari"), path("x.mov")}, "--frame-offset is for sequences"},
    };
    for (const auto& c : cases) {
        const auto result = convert(c.arguments);
        EXPECT_EQ(result.exitCode, 2) << c.reason << ": " << result.all();
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    // The input frames are all that may remain, so no refused run left a movie, an image or a
    // temporary file behind.
    for (const auto& name : filesLeft()) EXPECT_TRUE(name.ends_with(".ari")) << name;
}

} // namespace
} // namespace ari::test
