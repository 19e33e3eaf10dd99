// The frames room in process: frame patterns and the names they give, --frames lists, --chunk
// layouts, a sequence's frames found on disk, each frame's task, and time code labels counted as
// frames. Tables of what is taken and what it expands to, and of what is refused with the exact
// message a user reads (the same UsageError text `ari` prints).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "base/UsageError.h"
#include "frames/FrameChunks.h"
#include "frames/FrameList.h"
#include "frames/FramePattern.h"
#include "frames/FrameTasks.h"
#include "frames/SequenceFrames.h"
#include "frames/TimeCodeCount.h"

namespace ari {

// Beside FrameSpan, where the comparisons of its vectors find them.
bool operator==(const FrameSpan& a, const FrameSpan& b) { return a.begin == b.begin && a.end == b.end; }
// Written as a half-open range so that a failed comparison prints spans like [0,4) for begin 0,
// end 4, rather than raw bytes. GoogleTest finds it by the argument's namespace, which is why it
// sits in ari.
std::ostream& operator<<(std::ostream& out, const FrameSpan& span) { return out << "[" << span.begin << "," << span.end << ")"; }

namespace test {
namespace {

// What `run` throws as a UsageError, or "" when it throws nothing.
template <typename Run>
std::string usageError(Run run)
{
    // An exception of another type is not caught here: it leaves the helper and GoogleTest fails
    // the test. So a table row with an empty error says that the call must return normally.
    try {
        run();
    } catch (const UsageError& error) {
        // The text is copied into the returned string before the error object goes away at the end
        // of the handler.
        return error.what();
    }
    return {};
}

// The file gets no content, since the frame searches below are checked on names alone.
void touch(const testsupport::TempFolder& folder, const std::string& name) { folder.write(name, {}); }

// --- FramePattern ----------------------------------------------------------------------------------

TEST(FramesPattern, MarkersGiveZeroPaddedNamesAndWiderNumbersInFull)
{
    // One pattern with the padding it must report and the names it must give for a short number,
    // one that fills four digits, and a negative one.
    struct Case {
        std::string pattern;
        int padding;
        std::string frame7, frame1001, frameMinus7;
    };
    // The padding counts digits and leaves the minus sign out: at padding 4, frame -7 is -0007,
    // five characters. A width of zero, as in %00d, gives padding 1 like a plain %d. Numbers wider
    // than the padding are not cut, so 1001 under @@ stays 1001.
    const std::vector<Case> cases = {
        {"plate.####.ari", 4, "plate.0007.ari", "plate.1001.ari", "plate.-0007.ari"},
        {"plate.@@.ari", 2, "plate.07.ari", "plate.1001.ari", "plate.-07.ari"},
        {"plate.%04d.ari", 4, "plate.0007.ari", "plate.1001.ari", "plate.-0007.ari"},
        {"plate.%d.ari", 1, "plate.7.ari", "plate.1001.ari", "plate.-7.ari"},
        {"plate.%00d.ari", 1, "plate.7.ari", "plate.1001.ari", "plate.-7.ari"},
        {"%06d", 6, "000007", "001001", "-000007"},
        {"#", 1, "7", "1001", "-7"},
        {"plate.%018d.ari", 18, "plate.000000000000000007.ari", "plate.000000000000001001.ari",
         "plate.-000000000000000007.ari"},
        // Markers in folders are not markers; a %d marker leaves the name's # and @ as they are.
        {"shots/a#b@/plate.##.ari", 2, "shots/a#b@/plate.07.ari", "shots/a#b@/plate.1001.ari", "shots/a#b@/plate.-07.ari"},
        {"shots/v%2/plate.#.ari", 1, "shots/v%2/plate.7.ari", "shots/v%2/plate.1001.ari", "shots/v%2/plate.-7.ari"},
        {"take#1@2.%03d.ari", 3, "take#1@2.007.ari", "take#1@2.1001.ari", "take#1@2.-007.ari"},
    };
    for (const Case& c : cases) {
        const std::optional<FramePattern> pattern = FramePattern::parse(c.pattern);
        // Stops the test when nothing was parsed, because the lines below dereference the
        // optional.
        ASSERT_TRUE(pattern) << c.pattern;
        EXPECT_EQ(pattern->padding(), c.padding) << c.pattern;
        EXPECT_EQ(pattern->fileName(7), c.frame7) << c.pattern;
        EXPECT_EQ(pattern->fileName(1001), c.frame1001) << c.pattern;
        EXPECT_EQ(pattern->fileName(-7), c.frameMinus7) << c.pattern;
    }
    // The ends of the frame range under a four-digit marker: zero is padded to 0000, and the
    // ten-digit numbers come out whole. The lowest frame is worth its own check because its
    // magnitude, 2147483648, does not fit a signed 32-bit number.
    const std::optional<FramePattern> four = FramePattern::parse("p.####.ari");
    EXPECT_EQ(four->fileName(0), "p.0000.ari");
    EXPECT_EQ(four->fileName(maxFrameNumber), "p.2147483647.ari");
    EXPECT_EQ(four->fileName(minFrameNumber), "p.-2147483648.ari");
}

TEST(FramesPattern, NamesWithoutAMarkerAreSingleFiles)
{
    // These give an empty optional and no error, unlike the malformed markers of the next test. A
    // marker in a folder's name does not count, so dir#/plate.ari is one plain file.
    for (const std::string name : {"plate.ari", "", "dir#/plate.ari", "dir%d/plate.ari", "a@b/c.ari"})
        EXPECT_FALSE(FramePattern::parse(name)) << name;
}

TEST(FramesPattern, BadMarkersAreRefusedWithTheirReason)
{
    // One digit more than the 18 that a marker may ask for; the 18-digit width is accepted in the
    // first table.
    const std::string nineteen(19, '#');
    struct Case {
        std::string name, error;
    };
    // Each message quotes the whole name as given. The width 4294967300 is 2^32 + 4, so a reader
    // that kept the low 32 bits would take it for 4 and accept it. Two different marker characters
    // side by side, as in #@, count as two markers and not as one of width 2.
    const std::vector<Case> cases = {
        {"plate.%4x.ari", "'plate.%4x.ari': only %d and %0Nd are frame markers"},
        {"plate.%", "'plate.%': only %d and %0Nd are frame markers"},
        {"plate.%04", "'plate.%04': only %d and %0Nd are frame markers"},
        {"plate.%-4d.ari", "'plate.%-4d.ari': only %d and %0Nd are frame markers"},
        {"plate.%s.ari", "'plate.%s.ari': only %d and %0Nd are frame markers"},
        {"plate." + nineteen + ".ari", "'plate." + nineteen + ".ari': a frame number is at most 18 digits"},
        {"plate.%019d.ari", "'plate.%019d.ari': a frame number is at most 18 digits"},
        // A width too large to read is too wide, not the width of %d.
        {"plate.%099999999999999999999d.ari", "'plate.%099999999999999999999d.ari': a frame number is at most 18 digits"},
        {"plate.%4294967300d.ari", "'plate.%4294967300d.ari': a frame number is at most 18 digits"},
        {"plate.##.#.ari", "'plate.##.#.ari' holds more than one frame marker"},
        {"plate.#@.ari", "'plate.#@.ari' holds more than one frame marker"},
        {"plate.%04d.%d.ari", "'plate.%04d.%d.ari' holds more than one frame marker"},
        {"plate.%04d.@.ari", "'plate.%04d.@.ari' holds more than one frame marker"},
    };
    // The parsed result is dropped because the message is what counts; a name that parsed without
    // an error would give "" and fail the comparison.
    for (const Case& c : cases) EXPECT_EQ(usageError([&] { FramePattern::parse(c.name); }), c.error) << c.name;
}

TEST(FramesPattern, FramesOnDiskAreTheNamesItWouldWrite)
{
    const testsupport::TempFolder folder;
    // Taken: exactly four digits, or more without a leading zero, with or without a minus.
    for (const char* name : {"plate.0007.ari", "plate.1001.ari", "plate.10001.ari", "plate.-0003.ari", "plate.0000.ari",
                             "plate.-0000.ari"})
        touch(folder, name);
    // Not: too few digits, a wider number with a leading zero, other characters, other names, and
    // more digits than a frame number holds.
    for (const char* name : {"plate.007.ari", "plate.01001.ari", "plate.-3.ari", "plate.12a4.ari", "plate..ari", "plate.-.ari",
                             "plate.+1003.ari", "plate. 100.ari", "plate.1002.ari.part", "xplate.1004.ari", "plate.1005.exr",
                             "plate.1000000000000000000.ari"})
        touch(folder, name);
    // The folder is part of the pattern, so the same object both names frames and knows where to
    // look for them.
    const std::optional<FramePattern> pattern = FramePattern::parse(folder.file("plate.####.ari"));
    ASSERT_TRUE(pattern);
    // Six files were taken but five frames are expected: plate.0000.ari and plate.-0000.ari both
    // read as frame 0, which is listed once. The numbers must come in ascending order, whatever
    // order the folder yields its entries in.
    EXPECT_EQ(pattern->framesOnDisk(), (std::vector<long>{-3, 0, 7, 1001, 10001}));
    EXPECT_EQ(FramePattern::parse(folder.file("none.####.ari"))->framesOnDisk(), std::vector<long>{});
    // A folder that does not exist gives the same empty list as a folder without matching files,
    // not an error.
    EXPECT_EQ(FramePattern::parse(folder.file("missing/plate.####.ari"))->framesOnDisk(), std::vector<long>{});
}

// --- FrameList -------------------------------------------------------------------------------------

TEST(FramesList, ListsExpandInTheOrderGivenWithRepeatsDropped)
{
    struct Case {
        std::string text;
        std::vector<long> frames;
    };
    // A dash after a number separates the range and a dash before a number is its sign, so -3--1
    // runs from -3 to -1. A repeat keeps its first place: 1-10x3,4,2-3 gives 1, 4, 7, 10, then
    // drops the 4 and adds 2 and 3. In the widest row, -2147483648 plus the step is -1, plus the
    // step again is 2147483646, and a third step would pass the end.
    const std::vector<Case> cases = {
        {"1001", {1001}},
        {"1001-1003", {1001, 1002, 1003}},
        {"1001-1010x3", {1001, 1004, 1007, 1010}},
        {"1001-1009:3", {1001, 1004, 1007}},  // the last frame only when the step lands on it
        {"7-7", {7}},
        {"5-6x10", {5}},
        {"-3", {-3}},
        {"-3--1", {-3, -2, -1}},
        {"-2-1", {-2, -1, 0, 1}},
        {"3,1,2,1,3", {3, 1, 2}},
        {"1-4,3-6", {1, 2, 3, 4, 5, 6}},
        {"10-12,1-2", {10, 11, 12, 1, 2}},
        {"1-10x3,4,2-3", {1, 4, 7, 10, 2, 3}},
        {"2147483646-2147483647", {2147483646, 2147483647}},
        {"-2147483648", {minFrameNumber}},
        // Steps that pass the last frame number do not overflow.
        {"2147483600-2147483647x40", {2147483600, 2147483640}},
        {"-2147483648-2147483647x2147483647", {minFrameNumber, -1, 2147483646}},
        {"0-2147483647x2147483647", {0, maxFrameNumber}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseFrameList(c.text), c.frames) << c.text;
}

TEST(FramesList, MalformedListsAreRefusedWithTheirReason)
{
    // The whole list is quoted, not just the item that could not be read.
    const auto notAList = [](const std::string& text) {
        return "--frames: '" + text + "' is not a frame list (e.g. 1001-1100x2,1200)";
    };
    // Takes the number as well as the list, since this message names the offending number with the
    // digits the user typed, even when they are too many for any integer type.
    const auto outside = [](const std::string& number, const std::string& text) {
        return "--frames: '" + number + "' in '" + text + "' is outside the frame numbers -2147483648 to 2147483647";
    };
    struct Case {
        std::string text, error;
    };
    // Left non-const because the malformed texts are appended below. 1--3 is well formed, a range
    // from 1 to -3, and so is refused for running backwards. 0-10000000 includes both ends and is
    // therefore one frame over the limit. The step 4294967296 is 2^32, which would become 0 if cut
    // to 32 bits; it must be reported as out of range instead.
    std::vector<Case> cases = {
        {"1-3x0", "--frames: the step must be at least 1 in '1-3x0'"},
        {"1-3:-2", "--frames: the step must be at least 1 in '1-3:-2'"},
        {"3-1", "--frames: the range runs backwards in '3-1'"},
        {"1,5-4", "--frames: the range runs backwards in '1,5-4'"},
        {"1--3", "--frames: the range runs backwards in '1--3'"},
        {"2147483648", outside("2147483648", "2147483648")},
        {"1,-2147483649", outside("-2147483649", "1,-2147483649")},
        {"1-2147483648", outside("2147483648", "1-2147483648")},
        {"99999999999999999999999", outside("99999999999999999999999", "99999999999999999999999")},
        {"1-3x4294967296", outside("4294967296", "1-3x4294967296")},
        {"0-10000000", "--frames: more than 10000000 frames"},
        {"-2147483648-2147483647", "--frames: more than 10000000 frames"},
    };
    // Many of these would pass a lenient number reader: leading or trailing spaces, a plus sign, a
    // fraction, hexadecimal. Empty items are refused wherever the comma stands, and a step needs a
    // range, so 1x3 is no list.
    for (const std::string text : {"", ",", "1,", ",1", "1,,2", "1-", "-", "--3", "1-3x", "1-3:", "1x3", "1-3x2x2",
                                   "1-3:2x2", "a", "a-b", " 1", "1 ", "+1", "1-+3", "1.5", "0x10", "1001-1100;2"})
        cases.push_back({text, notAList(text)});
    for (const Case& c : cases) EXPECT_EQ(usageError([&] { parseFrameList(c.text); }), c.error) << c.text;
}

TEST(FramesList, TheFrameLimitCountsEveryItemOfTheList)
{
    // Both ends count, so 0-9999999 is exactly ten million frames, the most a list may hold.
    EXPECT_EQ(parseFrameList("0-9999999").size(), maxListedFrames);
    // Two items of five million each reach the limit together without passing it.
    EXPECT_EQ(parseFrameList("5000000-9999999,0-4999999").size(), maxListedFrames);
    // No item here is over the limit by itself except as part of the sum: 0-4999999 has 5000000
    // frames and 5000000-10000000 has 5000001, together one too many.
    for (const std::string text : {"0-9999999,10000000", "0-4999999,5000000-10000000", "-1,0-9999999"})
        EXPECT_EQ(usageError([&] { parseFrameList(text); }), "--frames: more than 10000000 frames") << text;
}

TEST(FramesList, RunsTextFoldsConsecutiveFrames)
{
    struct Case {
        std::vector<long> frames;
        std::string text;
    };
    // A run grows while the next frame is the previous one plus 1, and two frames are enough to
    // fold. Order and repeats are kept, not tidied: 3, 2, 1 stays three entries, and 1, 3, 2, 3
    // ends in the run 2-3.
    for (const Case& c : {Case{{}, ""}, Case{{5}, "5"}, Case{{1, 2, 3, 7, 10, 11}, "1-3, 7, 10-11"}, Case{{3, 2, 1}, "3, 2, 1"},
                          Case{{1, 3, 2, 3}, "1, 3, 2-3"}, Case{{-3, -2}, "-3--2"},
                          Case{{2147483646, 2147483647}, "2147483646-2147483647"}})
        EXPECT_EQ(frameRunsText(c.frames), c.text);
}

// --- FrameChunks -----------------------------------------------------------------------------------

TEST(FramesChunks, ChunkValuesAreReadOrRefusedWithTheirReason)
{
    struct Case {
        std::string text;
        long index, parts;
    };
    // Parts of 0 mean that no /N was given; such an index has to be completed by a chunk size,
    // which checkChunkRequest tests and parseChunk does not.
    for (const Case& c : {Case{"1", 1, 0}, Case{"2/4", 2, 4}, Case{"4/4", 4, 4}, Case{"1/1", 1, 1},
                          Case{"10000000/10000000", 10000000, 10000000}}) {
        // A new request for each row, so that values left by the row before cannot make a
        // comparison pass.
        ChunkRequest request;
        parseChunk("--chunk", c.text, request);
        EXPECT_EQ(request.index, c.index) << c.text;
        EXPECT_EQ(request.parts, c.parts) << c.text;
    }
    // The same message serves a bad index and a bad count, and quotes the full value.
    const auto notANumber = [](const std::string& text) {
        return "--chunk takes whole numbers from 1 to 10000000, got '" + text + "'";
    };
    struct Refusal {
        std::string text, error;
    };
    // Here both numbers are readable and in range, but the index is larger than the count, which
    // has its own message.
    std::vector<Refusal> refusals = {{"5/4", "--chunk 5/4: chunk 5 of 4 does not exist"},
                                     {"2/1", "--chunk 2/1: chunk 2 of 1 does not exist"}};
    // Zero is refused on either side because chunks count from 1. 10000001 is the first number
    // above the limit, and the twenty-digit one does not fit in 64 bits.
    for (const std::string text : {"", "0", "0/4", "1/0", "-1", "+1", " 1", "1 ", "1/", "/4", "1/4/2", "a", "1.0", "10000001",
                                   "1/10000001", "99999999999999999999"})
        refusals.push_back({text, notANumber(text)});
    for (const Refusal& r : refusals) {
        ChunkRequest request;
        EXPECT_EQ(usageError([&] { parseChunk("--chunk", r.text, request); }), r.error) << r.text;
    }
}

TEST(FramesChunks, OptionsMustComeTogetherAsTheyAreMeant)
{
    struct Case {
        // The braces below fill index, parts and size in that order, with 0 for an option that was
        // not given.
        ChunkRequest request;
        // True when the caller wants every chunk and not one of them; a size without an index is
        // then complete.
        bool wholeLayout;
        std::string error;
    };
    // An index needs exactly one way of cutting the list, either parts or a size. Asking for the
    // whole layout lifts the need for an index but not this rule, so the index alone is refused in
    // both modes.
    const std::vector<Case> cases = {
        {{}, false, ""},
        {{1, 4, 0}, false, ""},
        {{2, 0, 10}, false, ""},
        {{0, 0, 10}, true, ""},
        {{1, 4, 10}, false, "--chunk I/N and --chunk-size K exclude each other"},
        {{1, 0, 0}, false, "--chunk I needs /N (--chunk I/N) or --chunk-size K"},
        {{1, 0, 0}, true, "--chunk I needs /N (--chunk I/N) or --chunk-size K"},
        {{0, 0, 10}, false, "--chunk-size K needs --chunk I"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usageError([&] { checkChunkRequest(c.request, c.wholeLayout); }), c.error)
            << c.request.index << "/" << c.request.parts << " size " << c.request.size << " whole " << c.wholeLayout;
}

// Every layout covers the list once, in order, and the chunk --chunk picks is the layout's.
TEST(FramesChunks, LayoutsCoverTheListAndTheChosenChunkIsTheLayouts)
{
    struct Case {
        ChunkRequest request;
        // A layout depends on the number of frames alone; its spans are positions in the list, not
        // frame numbers.
        std::size_t frames;
        std::vector<FrameSpan> layout;
    };
    // The index stays 0, as a layout describes all chunks and the loop below fills in one index
    // after another.
    const auto parts = [](long n) { return ChunkRequest{0, n, 0}; };
    const auto size = [](long k) { return ChunkRequest{0, 0, k}; };
    // Ten frames in 3 parts are 3 each with 1 left over, which goes to the first part: 4, 3, 3. An
    // empty list still has the N parts that were asked for, each empty, but no chunks of a fixed
    // size. A request with nothing set gives one span over the whole list.
    const std::vector<Case> cases = {
        {parts(3), 10, {{0, 4}, {4, 7}, {7, 10}}},  // the larger parts first
        {parts(5), 10, {{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}}},
        {parts(1), 10, {{0, 10}}},
        {parts(4), 2, {{0, 1}, {1, 2}, {2, 2}, {2, 2}}},  // more parts than frames: the last ones empty
        {parts(2), 0, {{0, 0}, {0, 0}}},
        {size(4), 10, {{0, 4}, {4, 8}, {8, 10}}},  // the last chunk shorter
        {size(5), 10, {{0, 5}, {5, 10}}},
        {size(1), 3, {{0, 1}, {1, 2}, {2, 3}}},
        {size(20), 10, {{0, 10}}},  // a size above the list: one chunk of all
        {size(4), 0, {}},
        {{}, 7, {{0, 7}}},
    };
    for (const Case& c : cases) {
        const std::string what = "parts " + std::to_string(c.request.parts) + " size " + std::to_string(c.request.size) +
                                 " of " + std::to_string(c.frames);
        EXPECT_EQ(chunkLayout(c.request, c.frames), c.layout) << what;
        for (std::size_t i = 0; i < c.layout.size(); ++i) {
            ChunkRequest chosen = c.request;
            // Chunks are numbered from 1 and the layout from 0. The empty request keeps index 0,
            // because an index without parts or a size is not a valid request.
            chosen.index = c.request.given() ? static_cast<long>(i + 1) : 0;
            EXPECT_EQ(chosenChunk(chosen, c.frames), c.layout[i]) << what << " chunk " << i + 1;
        }
    }
    // N parts of the largest counts still cover the list exactly, the sizes differing by one.
    const std::size_t many = maxListedFrames;
    const std::vector<FrameSpan> layout = chunkLayout(ChunkRequest{0, 7, 0}, many);
    // Fatal on a mismatch, since front and back below need a layout that is not empty.
    ASSERT_EQ(layout.size(), 7u);
    EXPECT_EQ(layout.front().begin, 0u);
    EXPECT_EQ(layout.back().end, many);
    for (std::size_t i = 1; i < layout.size(); ++i) {
        // Each part begins where the one before ends, which rules out both gaps and overlaps; with
        // the first begin and last end checked above, the list is covered exactly.
        EXPECT_EQ(layout[i].begin, layout[i - 1].end);
        // The earlier part comes first in the subtraction because it may be the larger one, by a
        // single frame at most.
        EXPECT_LE(layout[i - 1].count() - layout[i].count(), 1u);
    }
}

TEST(FramesChunks, AChunkOfSizePastTheListsEndIsRefused)
{
    struct Case {
        long index, size;
        std::size_t frames;
        std::string error;
    };
    // The number of chunks is the frames divided by the size, rounded up: 10 frames of size 4 make
    // 3 chunks, and of size 5 exactly 2. With no frames even chunk 1 is refused. In the last row
    // the chunk would start near position 10^14, far beyond 32 bits, and must still be recognised
    // as past the end.
    const std::vector<Case> cases = {
        {4, 4, 10, "--chunk 4 is past the last chunk: 10 frames make 3 chunks of 4"},
        {3, 5, 10, "--chunk 3 is past the last chunk: 10 frames make 2 chunks of 5"},
        {2, 20, 10, "--chunk 2 is past the last chunk: 10 frames make 1 chunk of 20"},
        {2, 1, 1, "--chunk 2 is past the last chunk: 1 frame make 1 chunk of 1"},
        {1, 4, 0, "--chunk 1 is past the last chunk: 0 frames make 0 chunks of 4"},
        {10'000'000, 10'000'000, 2, "--chunk 10000000 is past the last chunk: 2 frames make 1 chunk of 10000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usageError([&] { chosenChunk(ChunkRequest{c.index, 0, c.size}, c.frames); }), c.error) << c.index;
}

// --- SequenceFrames and FrameTasks -----------------------------------------------------------------

class FramesSequence : public ::testing::Test {
protected:
    // Frames 1, 2, 4 and 7 leave gaps at 3, 5 and 6 for the missing lists. take#1.ari is a real
    // file whose own name holds a marker character.
    FramesSequence()
    {
        for (const char* name : {"s.0001.ari", "s.0002.ari", "s.0004.ari", "s.0007.ari", "take#1.ari"}) touch(folder_, name);
    }
    std::string path(const std::string& name) const { return folder_.file(name); }

    // GoogleTest builds a new fixture object for each test, so files that one test adds are not
    // seen by the next.
    const testsupport::TempFolder folder_;
};

TEST_F(FramesSequence, FramesComeFromTheListOrTheRangeOnDiskWithTheMissingNamed)
{
    struct Case {
        std::string frames;
        ChunkRequest chunk;
        // The listed frames are the full list before any chunk is taken. The other two divide the
        // chosen chunk by what is on disk, each in list order.
        std::vector<long> listed, present, missing;
    };
    // Without a frame list the range runs from the lowest to the highest number on disk, here 1 to
    // 7. Seven frames in 3 parts are 3, 2 and 2, which puts 4 and 5 in the second. A chunk cuts
    // the list as it was typed: 7,1-3 in chunks of 2 gives 7, 1 and then 2, 3, of which 3 has no
    // file.
    const std::vector<Case> cases = {
        {"", {}, {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4, 7}, {3, 5, 6}},
        {"7,1-3", {}, {7, 1, 2, 3}, {7, 1, 2}, {3}},
        {"8-9", {}, {8, 9}, {}, {8, 9}},
        {"", {2, 3, 0}, {1, 2, 3, 4, 5, 6, 7}, {4}, {5}},   // chunk 2 of 3: frames 4 and 5
        {"", {3, 0, 3}, {1, 2, 3, 4, 5, 6, 7}, {7}, {}},    // chunk 3 of size 3: the last, partial
        {"7,1-3", {2, 0, 2}, {7, 1, 2, 3}, {2}, {3}},
    };
    for (const Case& c : cases) {
        const SequenceFrames found = findSequenceFrames(path("s.####.ari"), c.frames, c.chunk);
        ASSERT_TRUE(found.pattern) << c.frames;
        EXPECT_EQ(found.listed, c.listed) << c.frames;
        EXPECT_EQ(found.frames, c.present) << c.frames << " chunk " << c.chunk.index;
        EXPECT_EQ(found.missing, c.missing) << c.frames << " chunk " << c.chunk.index;
        // A name can be had for any frame number, also for one outside the chosen chunk.
        EXPECT_EQ(found.fileName(7), path("s.0007.ari"));
    }
    // A pattern that matches nothing lists nothing.
    EXPECT_TRUE(findSequenceFrames(path("none.####.ari"), "").listed.empty());
}

TEST_F(FramesSequence, ANameOnDiskIsOneFileUnlessFramesAreGiven)
{
    // The file exists under exactly this name, so its # is taken as a plain character and there is
    // no sequence.
    const SequenceFrames single = findSequenceFrames(path("take#1.ari"), "");
    EXPECT_FALSE(single.pattern);
    EXPECT_TRUE(single.listed.empty());
    // Without a pattern there is no name to build, and the answer is an empty string.
    EXPECT_EQ(single.fileName(1), "");
    // The second argument says whether frames were asked for. That settles the doubtful case: the
    // same path is a file without them and a pattern with them.
    EXPECT_FALSE(sequencePattern(path("take#1.ari"), false));
    EXPECT_TRUE(sequencePattern(path("take#1.ari"), true));
    // A folder is no file: its marker is one.
    std::filesystem::create_directory(path("dir#"));
    EXPECT_TRUE(sequencePattern(path("dir#"), false));
    const SequenceFrames frames = findSequenceFrames(path("take#1.ari"), "1");
    ASSERT_TRUE(frames.pattern);
    // The marker is replaced by the frame number and the 1 after it stays, so frame 1 of
    // take#1.ari is take11.ari, a different file from the one on disk.
    EXPECT_EQ(frames.fileName(1), path("take11.ari"));
}

TEST_F(FramesSequence, RefusalsNameWhatIsWrong)
{
    // From 0 to 10000000 is 10000001 frames, one over the limit, while the edge files below span
    // exactly 10000000. Two files are enough, because the range between them is what counts.
    touch(folder_, "wide.0000.ari");
    touch(folder_, "wide.10000000.ari");
    touch(folder_, "edge.0000.ari");
    touch(folder_, "edge.9999999.ari");
    struct Case {
        std::string input, frames;
        ChunkRequest chunk;
        std::string error;
    };
    // Seven frames in chunks of 2 make 4 chunks, the last with one frame, so chunk 5 is the first
    // one past the end. The wide range is refused with a chunk too: the limit holds for the whole
    // list, before a chunk is cut from it.
    const std::vector<Case> cases = {
        {path("plain.ari"), "1", {}, "--frames needs a frame pattern (#, @ or %0Nd) in '" + path("plain.ari") + "'"},
        {path("s.####.ari"), "1-3x0", {}, "--frames: the step must be at least 1 in '1-3x0'"},
        {path("s.####.ari"), "", {5, 0, 2}, "--chunk 5 is past the last chunk: 7 frames make 4 chunks of 2"},
        {path("wide.####.ari"), "", {}, "'" + path("wide.####.ari") + "' spans more than 10000000 frames; give --frames"},
        {path("wide.####.ari"), "", {2, 0, 9999999}, "'" + path("wide.####.ari") + "' spans more than 10000000 frames; give --frames"},
        {path("s.%3x.ari"), "", {}, "'" + path("s.%3x.ari") + "': only %d and %0Nd are frame markers"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usageError([&] { findSequenceFrames(c.input, c.frames, c.chunk); }), c.error) << c.input << " " << c.frames;
    // Ten million frames from first to last is the most that is listed without --frames.
    EXPECT_EQ(findSequenceFrames(path("edge.####.ari"), "").listed.size(), maxListedFrames);
}

// Adds the planning step to the same folder of files, so frames 3, 5 and 6 are missing here as
// well.
class FramesTasks : public FramesSequence {
protected:
    // As a request is read: the sequence decided once, then planned.
    static FrameSource decided(FrameSource source)
    {
        // The decision is written into the source, which was passed by value, so a caller can hand
        // in a braced temporary and get back the decided copy that planTasks is given.
        decideSequence(source);
        return source;
    }
};

TEST_F(FramesTasks, EachFrameHasItsInputAndItsOffsetOutputName)
{
    // The offset moves the output number and leaves the input alone: frame 7 reads s.0007.ari and
    // writes 7 + 1000 = 1007, padded to six digits as 001007.
    FrameSource source = decided({path("s.####.ari"), path("out.%06d.exr"), "7,2-3", 1000, {}, {}});
    const TaskPlan plan = planTasks(source);
    // Fatal on a mismatch, because the loop indexes the three expected vectors by the plan's size.
    ASSERT_EQ(plan.tasks.size(), 3u);
    const std::vector<std::string> ins = {path("s.0007.ari"), path("s.0002.ari"), path("s.0003.ari")};
    const std::vector<std::string> outs = {path("out.001007.exr"), path("out.001002.exr"), path("out.001003.exr")};
    // Frame 3 has no file. It still gets a task with both names, marked as not present, so the
    // plan keeps one entry for each listed frame.
    const std::vector<bool> present = {true, true, false};
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        EXPECT_EQ(plan.tasks[i].in, ins[i]) << i;
        EXPECT_EQ(plan.tasks[i].out, outs[i]) << i;
        EXPECT_EQ(plan.tasks[i].present, present[i]) << i;
    }
    // The task keeps the input's frame number, not the offset one.
    EXPECT_EQ(plan.tasks[0].frame, 7);
    // A movie (OUT without a marker) is every frame's output; a single file is one task.
    source.output = path("out.mov");
    // The source was decided above and is planned again with just the output changed. The loop may
    // take the tasks straight from the returned plan, since binding to a member keeps the whole
    // temporary alive until the loop ends.
    for (const FrameTask& task : planTasks(source).tasks) EXPECT_EQ(task.out, path("out.mov"));
    const TaskPlan single = planTasks(decided({path("take#1.ari"), path("one.exr"), "", 0, {}, {}}));
    ASSERT_EQ(single.tasks.size(), 1u);
    EXPECT_EQ(single.tasks[0].in, path("take#1.ari"));
    EXPECT_EQ(single.tasks[0].out, path("one.exr"));
}

TEST_F(FramesTasks, OutputNumbersOutside32BitsAndPatternsWithoutFilesAreRefused)
{
    struct Case {
        std::string frames;
        long offset;
        std::string error;
    };
    // The sum of frame and offset is what must fit: 2147483646 + 1 and 0 - 2147483648 land on the
    // two ends and pass, one further is refused. An offset of -4294967296 is -2^32, which would
    // seem to leave frame 1 unchanged if the sum were cut to 32 bits. None of the large frames has
    // a file, which does not stop the planning.
    const std::vector<Case> cases = {
        {"2147483647", 1, "--frame-offset 1 takes frame 2147483647 outside 32 bits"},
        {"-2147483648", -1, "--frame-offset -1 takes frame -2147483648 outside 32 bits"},
        {"1", 2147483647, "--frame-offset 2147483647 takes frame 1 outside 32 bits"},
        {"1", -4294967296, "--frame-offset -4294967296 takes frame 1 outside 32 bits"},
        {"2147483646", 1, ""},
        {"0", -2147483648, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(usageError([&] { planTasks(decided({path("s.####.ari"), path("o.####.exr"), c.frames, c.offset, {}, {}})); }),
                  c.error)
            << c.frames << " " << c.offset;
    // Written out instead of using usageError, because the type of the exception is part of what
    // is tested: it must be a runtime_error but not a UsageError.
    try {
        planTasks(decided({path("none.####.ari"), path("o.####.exr"), "", 0, {}, {}}));
        // Reached when planTasks returns without throwing.
        ADD_FAILURE() << "a pattern without files was planned";
    } catch (const UsageError&) {
        // This handler has to stand before the runtime_error one, as handlers are tried in order
        // and a more general type listed first would hide the difference.
        ADD_FAILURE() << "not a usage error: the command line is right, the files are not there";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "no files match " + path("none.####.ari"));
    }
}

// --- TimeCodeCount ---------------------------------------------------------------------------------

TEST(FramesTimeCode, RatesAreTheNominalOnesAndDropFrameOnlyAt2997And5994)
{
    struct Case {
        double fps;
        bool dropFrame;
        int nominal;
    };
    // A rate of 0 means none was given and counts as 24. The others round to the nearest whole
    // number, so 23.976 is 24 and 29.97 is 30, but not below 1: 0.2 would round to 0 frames in a
    // second.
    for (const Case& c : {Case{0, false, 24}, Case{23.976, false, 24}, Case{24, false, 24}, Case{25, false, 25},
                          Case{29.97, false, 30}, Case{29.97, true, 30}, Case{59.94, true, 60}, Case{0.2, false, 1}}) {
        const TimeCodeRate rate = timeCodeRate(c.fps, c.dropFrame);
        EXPECT_EQ(rate.nominalFps, c.nominal) << c.fps;
        EXPECT_EQ(rate.dropFrame, c.dropFrame) << c.fps;
    }
    // Rates with the right nominal count are still refused: 30 and 60 exactly, and 29.96, which is
    // close to 29.97 but is not it.
    for (const double fps : {0.0, 24.0, 25.0, 30.0, 29.96, 60.0})
        EXPECT_EQ(usageError([&] { timeCodeRate(fps, true); }),
                  "a drop-frame --timecode (hh:mm:ss;ff) needs --fps 29.97 or 59.94")
            << fps;
}

TEST(FramesTimeCode, LabelsCountFramesSinceMidnightOrAreRefused)
{
    // The rates are written directly, without timeCodeRate, so that a fault there does not show up
    // as a counting failure here.
    const TimeCodeRate at24{24, false}, at30drop{30, true}, at60drop{60, true};
    struct Case {
        std::string label;
        TimeCodeRate rate;
        long frames;  // -1: refused with `error`
        std::string error;
    };
    // A drop-frame minute skips its first labels unless its number is a multiple of ten. At 30,
    // 00:10:00;00 is 18000 labels less 9 times 2, or 17982; the day's last label is 2591999 less
    // 1296 times 2, or 2589407. At 60 each such minute skips 4. A label with the wrong separator
    // for its rate is refused as malformed, while a well-formed one that names no frame gets the
    // reason.
    const std::vector<Case> cases = {
        {"00:00:00:00", at24, 0, ""},
        {"01:00:00:00", at24, 86400, ""},
        {"23:59:59:23", at24, 2073599, ""},
        {"00:00:59;29", at30drop, 1799, ""},
        {"00:01:00;02", at30drop, 1800, ""},  // 00 and 01 skipped
        {"00:10:00;00", at30drop, 17982, ""},  // a tenth minute skips nothing
        {"00:01:00;04", at60drop, 3600, ""},
        {"23:59:59;29", at30drop, 2589407, ""},
        {"01:00:00:24", at24, -1, "--timecode 01:00:00:24: frame 24 does not exist at 24 fps (its frames are 00 to 23)"},
        {"00:01:00;01", at30drop, -1, "--timecode 00:01:00;01: drop frame skips frames 00 to 01 of this minute"},
        {"00:01:00;03", at60drop, -1, "--timecode 00:01:00;03: drop frame skips frames 00 to 03 of this minute"},
        {"24:00:00:00", at24, -1, "--timecode takes hh:mm:ss:ff, got '24:00:00:00'"},
        {"00:60:00:00", at24, -1, "--timecode takes hh:mm:ss:ff, got '00:60:00:00'"},
        {"00:00:60:00", at24, -1, "--timecode takes hh:mm:ss:ff, got '00:00:60:00'"},
        {"00:00:00:-1", at24, -1, "--timecode takes hh:mm:ss:ff, got '00:00:00:-1'"},
        {"01:00:00;00", at24, -1, "--timecode takes hh:mm:ss:ff, got '01:00:00;00'"},
        {"01:00:00:00", at30drop, -1, "--timecode takes hh:mm:ss;ff, got '01:00:00:00'"},
        {"01:00:00:00x", at24, -1, "--timecode takes hh:mm:ss:ff, got '01:00:00:00x'"},
        {"01:00:00", at24, -1, "--timecode takes hh:mm:ss:ff, got '01:00:00'"},
        {"", at24, -1, "--timecode takes hh:mm:ss:ff, got ''"},
    };
    for (const Case& c : cases) {
        if (c.frames >= 0) {
            EXPECT_EQ(timeCodeFrames(c.label, c.rate), c.frames) << c.label;
        } else {
            EXPECT_EQ(usageError([&] { timeCodeFrames(c.label, c.rate); }), c.error) << c.label;
        }
    }
}

std::string bcdLabel(std::uint32_t bcd, bool dropFrame)
{
    // The label takes eleven characters and the closing zero, as each of the four fields is one
    // byte and prints as two hex digits.
    char text[16];
    // Each decimal digit fills four bits, so printing a byte in hex shows the decimal number:
    // 0x01020304 gives 01:02:03:04. The shifts bind tighter than the masks, so no parentheses are
    // needed.
    std::snprintf(text, sizeof text, "%02x:%02x:%02x%c%02x", bcd >> 24, bcd >> 16 & 0xff, bcd >> 8 & 0xff, dropFrame ? ';' : ':',
                  bcd & 0xff);
    return text;
}

// Counting a label and writing the count back give the label again, over the whole day, at every
// rate: drop frame's skipped numbers are put back where they were taken.
TEST(FramesTimeCode, CountsAndLabelsRoundTripOverTheWholeDay)
{
    for (const TimeCodeRate rate : {TimeCodeRate{24, false}, TimeCodeRate{25, false}, TimeCodeRate{30, true}, TimeCodeRate{60, true}}) {
        // The number of real frames in a day. Each hour has 54 minutes that skip labels, and
        // nominalFps / 15 is the count skipped, 2 at 30 and 4 at 60. At 30 drop that is 2592000 -
        // 2592 = 2589408.
        const long day = 24L * 3600 * rate.nominalFps - (rate.dropFrame ? 24L * 54 * (rate.nominalFps / 15) : 0);
        // Every frame of the first eleven minutes and the last one, and a stride through the rest.
        std::vector<long> counts;
        // Eleven minutes take in both kinds of minute: those that skip labels and the tenth, which
        // does not.
        for (long f = 0; f < 11L * 60 * rate.nominalFps; ++f) counts.push_back(f);
        // 997 is prime and divides no whole second or minute of frames, so the samples fall on
        // changing frame numbers instead of the same few.
        for (long f = 11L * 60 * rate.nominalFps; f < day; f += 997) counts.push_back(f);
        // Runs up to the last frame before midnight. Some counts were already added by the stride;
        // testing them twice does no harm.
        for (long f = day - 2L * 60 * rate.nominalFps; f < day; ++f) counts.push_back(f);
        for (const long count : counts) {
            const std::string label = bcdLabel(bcdTimeCode(count, rate), rate.dropFrame);
            // Fatal, so that a broken rate stops at its first wrong count instead of printing
            // thousands of failures.
            ASSERT_EQ(timeCodeFrames(label, rate), count) << label << " at " << rate.nominalFps;
        }
        // One frame past the last has to give the label 00:00:00:00, whose digits are all zero.
        EXPECT_EQ(bcdTimeCode(day, rate), 0u) << "wraps at midnight";
    }
}

TEST(FramesTimeCode, ShiftedLabelsWrapAtMidnightAndLabelsThatDoNotCountGiveNothing)
{
    struct Case {
        std::string label;
        long frames;
        double fps;
        // Holds nothing where the label does not count at the rate. This function reports that
        // through its result, while timeCodeFrames throws.
        std::optional<std::string> shifted;
    };
    // Ten whole days of frames at 24 fps, a shift that must leave the label as it was.
    const long daysOf24 = 10L * 24 * 3600 * 24;
    // The LONG_MAX and LONG_MIN rows need the shift reduced to one day before it is added, or the
    // sum could overflow. Their expected labels are worked out the same way; the remainder of a
    // negative number is negative in C++, hence the extra day in the second. With drop frame, one
    // frame after 00:00:59;29 is 00:01:00;02, and going back returns over the same gap.
    const std::vector<Case> cases = {
        {"01:00:00:00", 24, 24, "01:00:01:00"},
        {"23:59:59:23", 1, 24, "00:00:00:00"},
        {"00:00:00:00", -1, 24, "23:59:59:23"},
        {"00:00:00:00", -daysOf24 - 1, 24, "23:59:59:23"},
        {"12:00:00:00", daysOf24, 24, "12:00:00:00"},
        {"00:00:00:00", LONG_MAX, 24, bcdLabel(bcdTimeCode(LONG_MAX % (24L * 3600 * 24), TimeCodeRate{}), false)},
        {"00:00:00:00", LONG_MIN, 24, bcdLabel(bcdTimeCode(LONG_MIN % (24L * 3600 * 24) + 24L * 3600 * 24, TimeCodeRate{}), false)},
        {"00:00:59;29", 1, 29.97, "00:01:00;02"},
        {"00:01:00;02", -1, 29.97, "00:00:59;29"},
        {"00:00:59;59", 1, 59.94, "00:01:00;04"},
        {"10:00:00:00", 0, 23.976, "10:00:00:00"},
        {"00:00:00:00", 1, 0, "00:00:00:01"},  // no rate: 24
        {"01:00:00:24", 0, 24, std::nullopt},
        {"01:00:00;00", 0, 25, std::nullopt},
        {"00:01:00;00", 0, 29.97, std::nullopt},
        {"garbage", 0, 24, std::nullopt},
        {"", 0, 24, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(shiftedTimeCode(c.label, c.frames, c.fps), c.shifted) << c.label << " + " << c.frames;
}

} // namespace
} // namespace test
} // namespace ari
