// `ari convert` on a ten-frame sequence with a running time code: patterns, --frames, missing
// and damaged frames, --no-clobber, parallel jobs, progress lines, and `ari info` per frame.
#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

// Converts a ten-frame ARI sequence in many ways and judges each run by its exit code, its two
// output streams and the files it leaves. SetUp makes frames 1001-1010 anew for each test, so a
// test may delete or cut its inputs freely. A run writes under a short prefix such as "a.";
// outputs() lists what is there under that prefix and names() builds the list expected, so
// comparing the two catches surplus files as well as missing ones. Runs within a test share one
// folder, which is why their prefixes differ unless a test is about writing over earlier files.
class SequenceConvert : public ConvertFixture {
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        // Starting at frame 20 of a 24-frame second makes the time code roll over inside the
        // sequence: 1004 still has 01:00:00:23, 1005 has the next second. A time code copied from
        // the first frame, or counted without the carry, would show.
        make("seq.####.ari", {"--scene", "gradient", "--frames", "1001-1010", "--timecode", "01:00:00:20", "--fps", "24"});
    }

    // Callers compare the result element by element with an ascending list, so filesLeft() has to
    // return its names sorted.
    std::vector<std::string> outputs(const std::string& prefix) const
    {
        std::vector<std::string> names;
        // With a start position of 0, rfind can match only at the beginning, which makes this a
        // plain prefix test.
        for (const auto& name : filesLeft())
            if (name.rfind(prefix, 0) == 0) names.push_back(name);
        return names;
    }

    // Numbers are not padded, so this fits a #### pattern only for frames of four digits. Shorter
    // ones, such as o.0001.dpx, have to be spelled out by the test.
    static std::vector<std::string> names(const std::string& prefix, const std::vector<long>& frames, const std::string& ext)
    {
        std::vector<std::string> list;
        for (const long f : frames) list.push_back(prefix + std::to_string(f) + ext);
        return list;
    }
};

TEST_F(SequenceConvert, PatternsAndFrameListsPickTheFrames)
{
    // An empty frames string means that --frames is left out, not passed as an empty value. The
    // expected frames stand in ascending order, as the folder listing does.
    struct Case {
        std::string in, out, frames;
        std::vector<long> expected;
    };
    // Both x3 and :2 give a step: 1001-1010x3 takes 1001, 1004, 1007 and 1010. The last list is
    // out of order on purpose, but files are compared by sorted name, so it pins which frames are
    // taken and not the order they are converted in.
    const std::vector<Case> cases = {
        {"seq.####.ari", "a.####.exr", "", {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}},
        {"seq.%04d.ari", "b.%04d.exr", "1001-1010x3", {1001, 1004, 1007, 1010}},
        {"seq.@@@@.ari", "c.@@@@.exr", "1002-1006:2", {1002, 1004, 1006}},
        {"seq.####.ari", "d.%d.exr", "1009,1003,1005-1006", {1003, 1005, 1006, 1009}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {path(c.in), path(c.out)};
        if (!c.frames.empty()) arguments.insert(arguments.begin(), {"--frames", c.frames});
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << "\n" << result.err;
        // The first two characters, "a." for the first case, keep the files of earlier cases out
        // of the comparison.
        const std::string prefix = c.out.substr(0, 2);
        EXPECT_EQ(outputs(prefix), names(prefix, c.expected, ".exr")) << c.out;
        // Not a terminal: one PROGRESS line per frame, in order.
        std::vector<std::string> progress;
        // The summary line also goes to stdout, so only lines with the PROGRESS prefix are
        // gathered.
        for (const auto& lineText : result.outLines())
            if (lineText.rfind("PROGRESS ", 0) == 0) progress.push_back(lineText);
        std::vector<std::string> expected;
        // The total is the number of frames picked, not the length of the sequence: the x3 case
        // counts from 1/4 to 4/4.
        for (std::size_t i = 1; i <= c.expected.size(); ++i)
            expected.push_back("PROGRESS " + std::to_string(i) + "/" + std::to_string(c.expected.size()));
        EXPECT_EQ(progress, expected) << c.out;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(SequenceConvert, DpxAndTiffCarryTheRunningTimeCode)
{
    ASSERT_EQ(convert({"--frames", "1004", path("seq.####.ari"), path("f.####.dpx")}).exitCode, 0);
    const auto quiet = convert({"-q", "--frames", "1005", path("seq.####.ari"), path("f.####.tif")});
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.out, "");  // -q: no progress, no summary
    const ImageRead dpx = readImage(path("f.1004.dpx"), OIIO::TypeDesc::UINT16);
    EXPECT_EQ(dpx.imageSpec.get_string_attribute("dpx:TimeCode"), "01:00:00:23");
    EXPECT_EQ(dpx.imageSpec.get_string_attribute("dpx:Transfer"), "User defined");  // LogC3 is not Cineon's log
    // Pixels are read back as 16 bits whatever the file holds, so the depth shows only in this
    // attribute. Without -d a DPX gets 10 bits; the -d uint12 run below gets 12.
    EXPECT_EQ(dpx.imageSpec.get_int_attribute("oiio:BitsPerSample"), 10);
    EXPECT_EQ(dpx.imageSpec.get_float_attribute("dpx:FrameRate"), 24.0f);
    const ImageRead tiff = readImage(path("f.1005.tif"), OIIO::TypeDesc::UINT16);
    EXPECT_EQ(tiff.imageSpec.format, OIIO::TypeDesc::UINT16);
    // Frame 1005 is four after the start: 20 + 4 = 24 frames, which at 24 fps is one full second
    // and frame 00.
    EXPECT_EQ(tiff.imageSpec.get_string_attribute("smpte:TimeCode"), "01:00:01:00");
    const ProgramResult dpx12 = convert({"-d", "uint12", "--frames", "1001", path("seq.####.ari"), path("g.####.dpx")});
    ASSERT_EQ(dpx12.exitCode, 0) << dpx12.err;
    EXPECT_EQ(readImage(path("g.1001.dpx"), OIIO::TypeDesc::UINT16).imageSpec.get_int_attribute("oiio:BitsPerSample"), 12);
}

TEST_F(SequenceConvert, MissingFramesAreNamedAndSkipOnlyWhenAsked)
{
    // One lone gap and one pair of neighbours, so that the message has to show both forms, "1004"
    // and "1007-1008".
    std::filesystem::remove(path("seq.1004.ari"));
    std::filesystem::remove(path("seq.1007.ari"));
    std::filesystem::remove(path("seq.1008.ari"));
    const auto stopped = convert({path("seq.####.ari"), path("m.####.exr")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("missing frames of " + path("seq.####.ari") + ": 1004, 1007-1008"), std::string::npos)
        << stopped.err;
    // Not even 1001-1003 are written: the gaps are found before the first output, not when the run
    // arrives at them.
    EXPECT_TRUE(outputs("m.").empty());

    // The same output pattern can be used again because the refused run left nothing under it.
    const auto skipped = convert({"--skip-bad-frames", path("seq.####.ari"), path("m.####.exr")});
    // Skipping does not turn the run into a success: the seven frames present are written, yet the
    // exit code stays 1 so that a caller learns of the gaps.
    EXPECT_EQ(skipped.exitCode, 1);
    EXPECT_EQ(outputs("m."), names("m.", {1001, 1002, 1003, 1005, 1006, 1009, 1010}, ".exr"));
    // Frames asked for beyond the end of the sequence count as missing too. 1010 exists, so only
    // 1011-1012 are named.
    const auto listed = convert({"--frames", "1010-1012", path("seq.####.ari"), path("n.####.exr")});
    EXPECT_NE(listed.err.find("1011-1012"), std::string::npos) << listed.err;
}

TEST_F(SequenceConvert, ADamagedFrameFailsAndTheOthersStayIntact)
{
    // One thread count for both runs: the decoder records it among the attributes.
    ASSERT_EQ(convert({"--threads", "2", path("seq.####.ari"), path("good.####.exr")}).exitCode, 0);
    // The cut has to come after the run above, whose good.* files are the reference made from
    // whole inputs.
    std::filesystem::resize_file(path("seq.1006.ari"), 3000);
    // One job takes the frames in order, which makes the set of files left predictable. With
    // several jobs a later frame could be finished before 1006 fails.
    const auto stopped = convert({"--jobs", "1", path("seq.####.ari"), path("s.####.exr")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find(path("seq.1006.ari") + ": "), std::string::npos) << stopped.err;
    EXPECT_EQ(outputs("s."), names("s.", {1001, 1002, 1003, 1004, 1005}, ".exr"));  // stops at the bad frame

    const auto skipped = convert({"--skip-bad-frames", "--jobs", "3", "--threads", "2", path("seq.####.ari"), path("k.####.exr")});
    EXPECT_EQ(skipped.exitCode, 1);
    EXPECT_EQ(outputs("k."), names("k.", {1001, 1002, 1003, 1004, 1005, 1007, 1008, 1009, 1010}, ".exr"));
    // The first and last frames and the two neighbours of the damaged one are compared byte for
    // byte with the reference, so a failure that spoils another frame's pixels or attributes is
    // caught.
    for (const long f : {1001, 1005, 1007, 1010})
        EXPECT_EQ(readText(path("k." + std::to_string(f) + ".exr")), readText(path("good." + std::to_string(f) + ".exr"))) << f;
    EXPECT_FALSE(temporaryFilesLeft());
}

// A frame that fails as it is written stops one job after the frame it was decoding meanwhile;
// with --skip-bad-frames every other frame is written. Nothing temporary is left either way.
TEST_F(SequenceConvert, AFailedWriteStopsTheJobAfterTheFrameInFlight)
{
    std::filesystem::create_directory(path("w.1003.exr"));  // the rename cannot replace a folder
    const auto stopped = convert({"--jobs", "1", "--threads", "2", path("seq.####.ari"), path("w.####.exr")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find(path("w.1003.exr")), std::string::npos) << stopped.err;
    std::vector<std::string> written = outputs("w.");
    // The folder standing in the way carries the same prefix as the outputs, so it is taken out
    // before the written files are compared.
    written.erase(std::remove(written.begin(), written.end(), "w.1003.exr"), written.end());
    const auto upTo1002 = names("w.", {1001, 1002}, ".exr"), upTo1004 = names("w.", {1001, 1002, 1004}, ".exr");
    // Either list is right, as it depends on timing whether 1004 was already being decoded when
    // 1003 failed. A file for 1005 or later fails the test in both cases.
    EXPECT_TRUE(written == upTo1002 || written == upTo1004) << stopped.out;
    // A run that stops early still prints its summary.
    EXPECT_NE(stopped.out.find("ari convert: "), std::string::npos) << stopped.out;

    const auto skipped = convert({"--skip-bad-frames", "--jobs", "1", path("seq.####.ari"), path("w.####.exr")});
    EXPECT_EQ(skipped.exitCode, 1);
    // Without --no-clobber the files of the first run are written again, so none counts as kept:
    // ten frames less the blocked 1003 make 9.
    EXPECT_NE(skipped.out.find("9 written, 0 kept, 1 failed"), std::string::npos) << skipped.out;
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(SequenceConvert, NoClobberKeepsFinishedFramesAfterAnInterruptedRun)
{
    ASSERT_EQ(convert({"--frames", "1001-1004", path("seq.####.ari"), path("o.####.dpx")}).exitCode, 0);
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // the next run starts.
    std::ofstream(path("o.1002.dpx"), std::ios::trunc) << "kept";  // proves the file is not written again
    std::ofstream(path(".ari-tmp-killedrun01")) << "half a frame";  // what a SIGKILLed run may leave
    const auto resumed = convert({"--no-clobber", path("seq.####.ari"), path("o.####.dpx")});
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // Frames 1001-1004 have outputs already and 1005-1010 do not, hence 4 and 6. The overwritten
    // 1002 is among the kept ones although it is no valid DPX: being there is enough.
    EXPECT_NE(resumed.out.find("6 written, 4 kept"), std::string::npos) << resumed.out;
    EXPECT_EQ(readText(path("o.1002.dpx")), "kept");
    EXPECT_EQ(readImage(path("o.1005.dpx"), OIIO::TypeDesc::UINT16).imageSpec.width, 64);
    // Without --no-clobber every frame is written again.
    ASSERT_EQ(convert({path("seq.####.ari"), path("o.####.dpx")}).exitCode, 0);
    EXPECT_NE(readText(path("o.1002.dpx")), "kept");
}

TEST_F(SequenceConvert, ParallelJobsWriteTheSameFilesAsOne)
{
    std::filesystem::create_directory(path("one"));
    std::filesystem::create_directory(path("four"));
    // The literals become std::string here because the patterns below are joined with +, which two
    // plain literals do not allow.
    for (const std::string ext : {".exr", ".dpx"}) {
        // The same threads per frame: the decoder records its thread count among the attributes.
        ASSERT_EQ(convert({"--jobs", "1", "--threads", "2", path("seq.####.ari"), path("one/f.####" + ext)}).exitCode, 0);
        ASSERT_EQ(convert({"--jobs", "4", "--threads", "2", path("seq.####.ari"), path("four/f.####" + ext)}).exitCode, 0);
        for (long f = 1001; f <= 1010; ++f) {
            const std::string n = "/f." + std::to_string(f) + ext;
            const std::string one = readText(path("one") + n);
            // Two empty strings would compare equal, so the file must hold something before the
            // comparison means anything.
            ASSERT_FALSE(one.empty()) << n;
            EXPECT_EQ(one, readText(path("four") + n)) << n;
        }
    }
}

// Without --threads (and no count in IOARI_ARGS) each frame gets hardware threads / jobs, one job
// too: a single frame, or --jobs 1, is decoded on every hardware thread, not on the reader's own
// default share. The decoder records the count it was given among the attributes.
TEST_F(SequenceConvert, TheDefaultThreadsAreTheHardwareThreadsShared)
{
    // hardware_concurrency() may return 0 when the number is unknown; the expected count is then
    // 1.
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        int threads;
    };
    // On a machine with 8 hardware threads the three cases expect 8, 8 and 4. With a single one, 1
    // / 2 gives 0 and is raised to 1.
    const std::vector<Case> cases = {
        {{path("seq.1001.ari")}, "single.exr", hardware},
        {{"--jobs", "1", "--frames", "1001-1002", path("seq.####.ari")}, "one.####.exr", hardware},
        {{"--jobs", "2", "--frames", "1001-1002", path("seq.####.ari")}, "two.####.exr", std::max(1, hardware / 2)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back(path(c.out));
        const auto result = convert(arguments);
        ASSERT_EQ(result.exitCode, 0) << c.out << ": " << result.err;
        std::string first = c.out;
        // Only the first frame of a sequence is examined: "two.####.exr" becomes "two.1001.exr",
        // while "single.exr" has no marker and stays as it is.
        if (const std::size_t marker = first.find("####"); marker != std::string::npos) first.replace(marker, 4, "1001");
        const ImageRead image = readImage(path(first), OIIO::TypeDesc::HALF);
        EXPECT_EQ(image.imageSpec.get_int_attribute("ARRI-Decoder/NumCPUs"), c.threads) << c.out;
    }
}

// A job reuses its frames' pixels from frame to frame, and --resize replaces them with a smaller
// image in between: each frame of the sequence is still the file its input makes alone.
TEST_F(SequenceConvert, ResizedReviewsOfASequenceAreEachFrameAlone)
{
    std::filesystem::create_directory(path("seq"));
    std::filesystem::create_directory(path("alone"));
    // The same options serve both kinds of run, so the files can differ only through what a job
    // carries from one frame to the next. A single job makes all five frames pass through the same
    // one.
    const std::vector<std::string> options = {"-q", "--jobs", "1", "--review", "--resize", "50%"};
    auto arguments = options;
    arguments.insert(arguments.end(), {"--frames", "1001-1005", path("seq.####.ari"), path("seq/f.####.png")});
    ASSERT_EQ(convert(arguments).exitCode, 0);
    for (long f = 1001; f <= 1005; ++f) {
        const std::string n = "f." + std::to_string(f) + ".png";
        arguments = options;
        arguments.insert(arguments.end(), {path("seq." + std::to_string(f) + ".ari"), path("alone/" + n)});
        ASSERT_EQ(convert(arguments).exitCode, 0) << n;
        const std::string alone = readText(path("alone/" + n));
        ASSERT_FALSE(alone.empty()) << n;
        EXPECT_EQ(readText(path("seq/" + n)), alone) << n;
    }
}

// --frame-offset moves the output numbers only: each frame keeps its own time code.
TEST_F(SequenceConvert, FrameOffsetShiftsTheNumberingAndKeepsTheTimeCode)
{
    const auto shifted = convert({"--frames", "1001-1003", "--frame-offset", "-1000", path("seq.####.ari"), path("o.####.dpx")});
    ASSERT_EQ(shifted.exitCode, 0) << shifted.err;
    // 1001 - 1000 = 1, which the four-digit pattern pads to 0001.
    EXPECT_EQ(outputs("o."), (std::vector<std::string>{"o.0001.dpx", "o.0002.dpx", "o.0003.dpx"}));
    EXPECT_EQ(readImage(path("o.0001.dpx"), OIIO::TypeDesc::UINT16).imageSpec.get_string_attribute("dpx:TimeCode"), "01:00:00:20");
    // The time code follows the input: output 3 comes from frame 1003, two after 01:00:00:20.
    EXPECT_EQ(readImage(path("o.0003.dpx"), OIIO::TypeDesc::UINT16).imageSpec.get_string_attribute("dpx:TimeCode"), "01:00:00:22");
    // Written as =+90 the option is a usage error, while 90 as a separate word is taken and gives
    // 1010 + 90 = 1100.
    ASSERT_EQ(convert({"--frames", "1010", "--frame-offset=+90", path("seq.####.ari"), path("p.####.dpx")}).exitCode, 2);
    ASSERT_EQ(convert({"--frames", "1010", "--frame-offset", "90", path("seq.####.ari"), path("p.####.dpx")}).exitCode, 0);
    EXPECT_EQ(outputs("p."), std::vector<std::string>{"p.1100.dpx"});

    // 2147483647 is the largest signed 32-bit number and fits by itself, but adding 1001 goes past
    // it. -2147483649 is one below the smallest.
    for (const std::vector<std::string>& bad : {
             std::vector<std::string>{"--frame-offset", "5", path("seq.1001.ari"), path("single.dpx")},  // not a sequence
             std::vector<std::string>{"--frame-offset", "1x", path("seq.####.ari"), path("q.####.dpx")},
             std::vector<std::string>{"--frame-offset", "2147483647", path("seq.####.ari"), path("q.####.dpx")},
             std::vector<std::string>{"--frame-offset", "-2147483649", path("seq.####.ari"), path("q.####.dpx")},
         }) {
        const auto result = convert(bad);
        EXPECT_EQ(result.exitCode, 2) << bad[1] << "\n" << result.err;
    }
    EXPECT_TRUE(outputs("q.").empty());
    EXPECT_FALSE(std::filesystem::exists(path("single.dpx")));
}

// The reader's stdout lines reach stderr after the frame they are about, never mixed between
// parallel jobs; stdout keeps to the progress lines and the summary; -q silences them.
TEST_F(SequenceConvert, TheReadersLinesGoToStderrAfterTheirFrame)
{
    const std::vector<long> damaged = {1003, 1006, 1009};
    for (const long f : damaged) std::filesystem::resize_file(path("seq." + std::to_string(f) + ".ari"), 3000);
    const auto result = convert({"--skip-bad-frames", "--jobs", "4", "--threads", "1", path("seq.####.ari"), path("r.####.exr")});
    EXPECT_EQ(result.exitCode, 1);
    // Ten frames less the three damaged ones make 7 written. Any other line on stdout, such as one
    // from the reader, fails here.
    for (const auto& lineText : result.outLines())
        EXPECT_TRUE(lineText.rfind("PROGRESS ", 0) == 0 || lineText.rfind("ari convert: 7 written, 0 kept, 3 failed; ", 0) == 0)
            << lineText;
    std::vector<std::string> readerLines;
    for (const auto& lineText : testsupport::splitLines(result.err))
        if (lineText.find("ERROR: ARI: ") != std::string::npos) readerLines.push_back(lineText);
    ASSERT_EQ(readerLines.size(), damaged.size()) << result.err;
    // Parallel jobs may report in any order. Each line begins with its file's path and a
    // four-digit number, so sorting the text puts the lines in the order of the damaged list.
    std::sort(readerLines.begin(), readerLines.end());
    for (std::size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(readerLines[i].rfind(path("seq." + std::to_string(damaged[i]) + ".ari") + ": ERROR: ARI: reading ", 0), 0u)
            << readerLines[i];

    // -q drops the reader's lines but not the failures: one line per damaged frame still reaches
    // stderr.
    const auto quiet = convert({"-q", "--skip-bad-frames", "--jobs", "4", path("seq.####.ari"), path("s.####.exr")});
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err.find("ERROR: ARI: "), std::string::npos) << quiet.err;
    EXPECT_EQ(testsupport::splitLines(quiet.err).size(), damaged.size()) << quiet.err;  // the failures alone
}

// Images and movies end on the same figures: "...; 2.79 ms, 716.8 frames/s (2 jobs)", two
// decimals for the time (ms below a second, else s), one for the rate.
TEST_F(SequenceConvert, TheSummaryRoundsItsFigures)
{
    struct Case {
        std::string out, start, workers;
    };
    const std::vector<Case> cases = {
        {path("t.####.exr"), "ari convert: 2 written, 0 kept, 0 failed; ", " (2 jobs)"},
        {path("t.mp4"), "ari convert: " + path("t.mp4") + ": 2 frames; ", " (2 decode jobs)"},
    };
    for (const auto& c : cases) {
        const auto result = convert({"--frames", "1001-1002", "--jobs", "2", path("seq.####.ari"), c.out});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const std::string line = result.lastOutLine();
        ASSERT_EQ(line.rfind(c.start, 0), 0u) << line;
        // Past the known start, "2.79 ms, 716.8 frames/s (2 jobs)" splits at the spaces. The comma
        // therefore stays on the unit, and the words in brackets are checked apart, on the whole
        // line.
        std::istringstream words(line.substr(c.start.size()));
        std::string time, unit, rate, perSecond;
        words >> time >> unit >> rate >> perSecond;
        // Counts the digits after the point: "2.79" has 4 characters with the point at 1, so 4 - 1
        // - 1 = 2. Text without a point or with other characters, an exponent for instance, gives
        // npos, which equals neither expected count.
        const auto decimals = [](const std::string& number) {
            const std::size_t point = number.find('.');
            return point == std::string::npos || number.find_first_not_of("0123456789.") != std::string::npos
                       ? std::string::npos
                       : number.size() - point - 1;
        };
        EXPECT_EQ(decimals(time), 2u) << line;
        EXPECT_TRUE(unit == "ms," || unit == "s,") << line;
        EXPECT_EQ(decimals(rate), 1u) << line;
        EXPECT_EQ(perSecond, "frames/s") << line;
        EXPECT_TRUE(line.ends_with(c.workers)) << line;
    }
}

// One of a thing is named in the singular: "1 job", "1 frame", "1 chunk", never "1 jobs".
TEST_F(SequenceConvert, SummariesCountOneInTheSingular)
{
    const auto one = convert({"--jobs", "1", "--frames", "1001", path("seq.####.ari"), path("one.####.exr")});
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.lastOutLine().rfind("ari convert: 1 written, 0 kept, 0 failed; "), 0u) << one.out;
    EXPECT_TRUE(one.lastOutLine().ends_with(" (1 job)")) << one.out;
    // A single input file with a movie as its output makes a movie of one frame, with no pattern
    // or --frames needed.
    const auto movie = convert({"--jobs", "1", path("seq.1001.ari"), path("one.mp4")});
    ASSERT_EQ(movie.exitCode, 0) << movie.err;
    EXPECT_EQ(movie.lastOutLine().rfind("ari convert: " + path("one.mp4") + ": 1 frame; "), 0u) << movie.out;
    EXPECT_TRUE(movie.lastOutLine().ends_with(" (1 decode job)")) << movie.out;
    // Five frames in chunks of 5 make just one chunk, so asking for the second is a usage error.
    // The newline in the expected text makes sure that nothing follows the count.
    const auto chunk = convert({"--frames", "1001-1005", "--chunk-size", "5", "--chunk", "2", path("seq.####.ari"),
                                path("c.####.exr")});
    EXPECT_EQ(chunk.exitCode, 2);
    EXPECT_NE(chunk.err.find("past the last chunk: 5 frames make 1 chunk of 5\n"), std::string::npos) << chunk.err;
}

TEST_F(SequenceConvert, InfoPrintsOneLinePerFrameWithItsTimeCode)
{
    const auto result = runAri({"info", "--frames", "1001-1003", path("seq.####.ari")}, cleanEnvironment);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto lines = result.outLines();
    ASSERT_EQ(lines.size(), 3u) << result.out;
    EXPECT_EQ(lines[0], path("seq.1001.ari") + ": 64x36, 3 channels, uint16, pixel aspect 1, orientation 1, "
                                              "LogC_WideGamut, time code 01:00:00:20");
    EXPECT_NE(lines[2].find("time code 01:00:00:22"), std::string::npos) << lines[2];
    // Without --frames the pattern takes in all ten frames.
    const auto all = runAri({"info", "--json", path("seq.%04d.ari")}, cleanEnvironment);
    EXPECT_EQ(all.outLines().size(), 10u);
    // The last frame is nine after the start: 20 + 9 = 29 frames, which is one second and 5
    // frames.
    EXPECT_NE(all.outLines().back().find("\"ARRI-Camera/Master\":\"01:00:01:05\""), std::string::npos);
}

} // namespace
} // namespace ari::test
