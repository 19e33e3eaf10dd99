// `ari convert --chunk`, `--chunk-size`, `--list-chunks` and `--verify` on a twelve-frame
// sequence: the frames each chunk takes, the chunk listing a farm script books tasks from, the
// usage errors, and the check that finds what a task left undone.
#include <algorithm>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ConvertFixture.h"
#include "RunProgram.h"

namespace ari::test {
namespace {

class ChunkConvert : public ConvertFixture {
protected:
    void SetUp() override
    {
        ConvertFixture::SetUp();
        make("seq.####.ari", {"--scene", "gradient", "--frames", "1001-1012"});
    }

    // The frames written under `prefix` ("a." for a.1001.ppm ...), by number.
    std::vector<long> framesWritten(const std::string& prefix) const
    {
        std::vector<long> frames;
        for (const auto& name : filesLeft())
            if (name.rfind(prefix, 0) == 0) frames.push_back(std::stol(name.substr(prefix.size(), 4)));
        std::sort(frames.begin(), frames.end());
        return frames;
    }

    static ProgramResult convertWith(const std::string& options, const std::vector<std::string>& names)
    {
        std::vector<std::string> arguments;
        std::istringstream words(options);
        for (std::string word; words >> word;) arguments.push_back(word);
        arguments.insert(arguments.end(), names.begin(), names.end());
        return convert(arguments);
    }

    static void cutShort(const std::string& file, std::uintmax_t bytes)
    {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) - bytes);
    }
};

TEST_F(ChunkConvert, ChunksTakeContiguousPartsOfTheFrameList)
{
    struct Case {
        std::string options;
        std::vector<long> written;
    };
    const std::vector<Case> cases = {
        {"--chunk-size 1 --chunk 3", {1003}},
        {"--chunk-size 4 --chunk 3", {1009, 1010, 1011, 1012}},           // 4 divides 12
        {"--chunk-size 5 --chunk 3", {1011, 1012}},                       // the last chunk is shorter
        {"--chunk 2/5", {1004, 1005, 1006}},                              // 3 3 2 2 2: the larger first
        {"--chunk 5/5", {1011, 1012}},
        {"--chunk 1/1", {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012}},
        {"--frames 1001-1003 --chunk 3/6", {1003}},                       // N above the frame count
        {"--frames 1001-1003 --chunk 5/6", {}},                           // an empty part: nothing to do
        {"--frames 1001-1012x2 --chunk 2/3", {1005, 1007}},               // chunks of the list, not of numbers
        {"--frames 1010,1002,1005,1001 --chunk-size 2 --chunk 2", {1001, 1005}},  // in the order given
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string prefix = "c" + std::to_string(i) + ".";
        const auto result = convertWith("-q " + cases[i].options, {path("seq.####.ari"), path(prefix + "####.ppm")});
        EXPECT_EQ(result.exitCode, 0) << cases[i].options << "\n" << result.err;
        EXPECT_EQ(framesWritten(prefix), cases[i].written) << cases[i].options;
    }
}

TEST_F(ChunkConvert, FramesMissingFromAChunkAreNamedAsWithoutChunks)
{
    std::filesystem::remove(path("seq.1006.ari"));
    // Without --frames the list runs from the first frame on disk to the last, gaps included.
    const auto stopped = convertWith("--chunk-size 4 --chunk 2", {path("seq.####.ari"), path("m.####.ppm")});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_NE(stopped.err.find("missing frames of " + path("seq.####.ari") + ": 1006\n"), std::string::npos) << stopped.err;
    EXPECT_TRUE(framesWritten("m.").empty());
    const auto skipped = convertWith("-q --skip-bad-frames --chunk 2/3", {path("seq.####.ari"), path("m.####.ppm")});
    EXPECT_EQ(skipped.exitCode, 1);
    EXPECT_EQ(framesWritten("m."), (std::vector<long>{1005, 1007, 1008}));
    // The chunk's other frames are there: nothing is reported of frames outside it.
    const auto whole = convertWith("-q --chunk 3/3", {path("seq.####.ari"), path("m.####.ppm")});
    EXPECT_EQ(whole.exitCode, 0) << whole.err;
}

TEST_F(ChunkConvert, ListChunksPrintsEachChunkAndWritesNothing)
{
    struct Case {
        std::string options, listing;
    };
    const std::vector<Case> cases = {
        {"--chunk-size 5", "1 1001-1005 5\n2 1006-1010 5\n3 1011-1012 2\n"},
        {"--chunk-size 4 --chunk 2", "1 1001-1004 4\n2 1005-1008 4\n3 1009-1012 4\n"},
        {"--chunk 1/5", "1 1001-1003 3\n2 1004-1006 3\n3 1007-1008 2\n4 1009-1010 2\n5 1011-1012 2\n"},
        {"--frames 1001-1009x4 --chunk 1/4", "1 1001-1001 1\n2 1005-1005 1\n3 1009-1009 1\n4 - 0\n"},
        {"--frames 1020,1001-1002 --chunk-size 2", "1 1020-1001 2\n2 1002-1002 1\n"},  // list order; 1020 is not on disk
        {"--chunk-size 100", "1 1001-1012 12\n"},
    };
    for (const auto& c : cases) {
        const auto result = convertWith("--list-chunks " + c.options, {path("seq.####.ari"), path("l.####.exr")});
        EXPECT_EQ(result.exitCode, 0) << c.options << "\n" << result.err;
        EXPECT_EQ(result.out, c.listing) << c.options;
    }
    EXPECT_TRUE(framesWritten("l.").empty());
}

TEST_F(ChunkConvert, ChunkMistakesAreUsageErrors)
{
    struct Case {
        std::string options, message;
    };
    const std::vector<Case> cases = {
        {"--chunk 0/4", "--chunk takes whole numbers from 1"},
        {"--chunk 5/4", "chunk 5 of 4 does not exist"},
        {"--chunk 1/0", "--chunk takes whole numbers from 1"},
        {"--chunk 1/", "--chunk takes whole numbers from 1"},
        {"--chunk x", "--chunk takes whole numbers from 1"},
        {"--chunk-size 0 --chunk 1", "--chunk-size takes a whole number from 1"},
        {"--chunk 2", "--chunk I needs /N"},
        {"--chunk-size 4", "--chunk-size K needs --chunk I"},
        {"--chunk 1/2 --chunk-size 4", "exclude each other"},
        {"--chunk-size 5 --chunk 4", "past the last chunk: 12 frames make 3 chunks of 5"},
        {"--list-chunks", "--list-chunks needs --chunk-size K or --chunk I/N"},
        {"--list-chunks --verify --chunk-size 4", "exclude each other"},
        // A repeated option would silently take the last: a task's chunk is never a guess.
        {"--chunk 1/2 --chunk 2/2", "--chunk is given twice"},
        {"--chunk-size 4 --chunk 1 --chunk 2", "--chunk is given twice"},
        {"--chunk-size 4 --chunk-size 5 --chunk 1", "--chunk-size is given twice"},
        {"--print0 --chunk-size 4 --chunk 1", "--print0 is for --verify"},
    };
    for (const auto& c : cases) {
        const auto result = convertWith(c.options, {path("seq.####.ari"), path("u.####.exr")});
        EXPECT_EQ(result.exitCode, 2) << c.options;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.options << "\n" << result.err;
    }
    const auto single = convertWith("--chunk 1/2", {path("seq.1001.ari"), path("u.exr")});
    EXPECT_EQ(single.exitCode, 2);
    EXPECT_NE(single.err.find("are for sequences"), std::string::npos) << single.err;
    EXPECT_TRUE(framesWritten("u.").empty());
    EXPECT_FALSE(std::filesystem::exists(path("u.exr")));
}

TEST_F(ChunkConvert, VerifyNamesEachBadOutputAndTheChunksToRedo)
{
    const std::vector<std::string> names = {path("seq.####.ari"), path("v.####.exr")};
    ASSERT_EQ(convertWith("-q", names).exitCode, 0);
    const auto good = convertWith("--verify --chunk-size 4", names);
    EXPECT_EQ(good.exitCode, 0) << good.out << good.err;
    EXPECT_EQ(good.out, "ari convert --verify: 12 outputs, all there and readable\n");
    EXPECT_EQ(convertWith("--verify --frames 1001", names).out, "ari convert --verify: 1 output, all there and readable\n");
    EXPECT_EQ(convertWith("-q --verify", names).out, "");

    std::filesystem::remove(path("v.1002.exr"));
    cutShort(path("v.1007.exr"), 100);
    // What a task killed while writing leaves: its temporary file, no output.
    std::filesystem::rename(path("v.1011.exr"), path(".ari-tmp-abcdefghijkl"));
    const auto bad = convertWith("--verify --chunk-size 4", names);
    EXPECT_EQ(bad.exitCode, 1);
    const auto lines = bad.outLines();
    ASSERT_EQ(lines.size(), 4u) << bad.out;
    EXPECT_EQ(lines[0], "1002 " + path("v.1002.exr") + ": missing");
    EXPECT_EQ(lines[1].rfind("1007 " + path("v.1007.exr") + ": unreadable: ", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2], "1011 " + path("v.1011.exr") + ": missing");
    EXPECT_EQ(lines[3], "redo chunks: 1 2 3");

    // One chunk checks only its own frames; without --chunk-size no redo line.
    const auto second = convertWith("--verify --chunk-size 4 --chunk 2", names);
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_EQ(second.outLines(), (std::vector<std::string>{lines[1], "redo chunks: 2"}));
    const auto byParts = convertWith("--verify --chunk 1/3", names);
    EXPECT_EQ(byParts.out, lines[0] + "\n");
    // --frame-offset names the outputs the conversion wrote.
    const auto offset = convertWith("--verify --frame-offset -1000 --frames 1001-1003", names);
    EXPECT_EQ(offset.outLines().size(), 3u) << offset.out;
    EXPECT_NE(offset.out.find("1001 " + path("v.0001.exr") + ": missing"), std::string::npos) << offset.out;

    // The redone chunks make the sequence whole; the cut file must go first, as --no-clobber keeps it.
    std::filesystem::remove(path("v.1007.exr"));
    for (const std::string chunk : {"1", "2", "3"})
        ASSERT_EQ(convertWith("-q --no-clobber --chunk-size 4 --chunk " + chunk, names).exitCode, 0);
    EXPECT_EQ(convertWith("-q --verify --chunk-size 4", names).all(), "");
}

// --print0: the records a script reads, whatever the paths hold. The output's name looks like a
// line of the report, and holds a line break; the records name it whole.
TEST_F(ChunkConvert, VerifyPrint0GivesEachBadOutputAsNulSeparatedFields)
{
    const std::string pattern = path("x: unreadable: y\n2.####.jpg");
    const std::vector<std::string> names = {path("seq.####.ari"), pattern};
    ASSERT_EQ(convertWith("-q --frames 1001-1003", names).exitCode, 0);
    const std::string second = path("x: unreadable: y\n2.1002.jpg"), third = path("x: unreadable: y\n2.1003.jpg");
    std::filesystem::remove(second);
    std::ofstream(third) << "not a JPEG";
    const auto result = convertWith("--verify --print0 --chunk-size 2 --frames 1001-1003", names);
    EXPECT_EQ(result.exitCode, 1);
    using namespace std::string_literals;
    EXPECT_EQ(result.out, "1\0" "1002\0" "missing\0"s + second + '\0' + "2\0" "1003\0" "unreadable\0"s + third + '\0');
    // The report a person reads goes to stderr.
    EXPECT_NE(result.err.find("1002 " + second + ": missing\n"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("redo chunks: 1 2\n"), std::string::npos) << result.err;
    // No chunk, no frame: empty fields. Nothing bad: no record, the summary on stderr.
    const auto single = convertWith("--verify --print0", {path("seq.1001.ari"), path("none.jpg")});
    EXPECT_EQ(single.out, "\0\0missing\0"s + path("none.jpg") + '\0');
    const auto good = convertWith("--verify --print0 --frames 1001", names);
    EXPECT_EQ(good.exitCode, 0);
    EXPECT_EQ(good.out, "");
    EXPECT_EQ(good.err, "ari convert --verify: 1 output, all there and readable\n");
}

// Files other tools write are whole though ari would not write them so: a BigTIFF, bytes after
// a JPEG's end marker or a PNG's IEND chunk (trailers), a DPX longer than its header's file size
// (as ImageMagick writes), a deep EXR, scanlines and tiles. None may be called unreadable, as a
// farm's redo would replace it.
TEST_F(ChunkConvert, VerifyTakesWholeFilesOfOtherToolsAsReadable)
{
    const auto rewrite = [](const std::vector<std::string>& words, const std::string& file) {
        const std::string made = file + ".made" + std::filesystem::path(file).extension().string();  // the tools pick by extension
        std::vector<std::string> command = words;
        std::replace(command.begin(), command.end(), std::string("IN"), file);
        std::replace(command.begin(), command.end(), std::string("OUT"), made);
        const auto result = testsupport::runProgram(command);
        ASSERT_EQ(result.exitCode, 0) << result.all();
        std::filesystem::rename(made, file);
    };
    const auto append = [](const std::string& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::app) << bytes;
    };
    struct Case {
        std::string ext;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Case> cases = {
        {"tif", [&](const std::string& f) { rewrite({"tiffcp", "-8", "IN", "OUT"}, f); }},
        {"tif", [&](const std::string& f) { rewrite({"tiffcp", "-8", "-c", "zip", "-t", "-w", "64", "-l", "64", "IN", "OUT"}, f); }},
        {"jpg", [&](const std::string& f) { append(f, std::string("trailer \xff\xd8 bytes") + std::string(300, '\0')); }},
        {"png", [&](const std::string& f) { append(f, std::string(5000, 'x')); }},
        {"dpx", [&](const std::string& f) { append(f, std::string(8192, '\0')); }},
        {"exr", [&](const std::string& f) { rewrite({"oiiotool", "IN", "--ch", "R,G,B,A=1.0,Z=1.0", "--deepen", "-o", "OUT"}, f); }},
        {"exr", [&](const std::string& f) {
             rewrite({"oiiotool", "IN", "--ch", "R,G,B,A=1.0,Z=1.0", "--deepen", "--tile", "64", "64", "-o", "OUT"}, f);
         }},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string prefix = "o" + std::to_string(i);
        const std::vector<std::string> names = {path("seq.####.ari"), path(prefix + ".####." + cases[i].ext)};
        ASSERT_EQ(convertWith(cases[i].ext == "exr" ? "-q --frames 1001" : "-q --frames 1001 --review --resize 25%", names).exitCode, 0)
            << i;
        cases[i].make(path(prefix + ".1001." + cases[i].ext));
        const auto result = convertWith("--verify --frames 1001", names);
        EXPECT_EQ(result.exitCode, 0) << i << " " << cases[i].ext << "\n" << result.all();
    }
}

// Every format ari writes, cut by a few bytes, is found: OpenImageIO alone reads some of them
// as whole.
TEST_F(ChunkConvert, VerifyFindsAFileCutShortInEveryFormat)
{
    for (const std::string ext : {"exr", "tif", "dpx", "png", "ppm", "jpg"}) {
        const std::vector<std::string> names = {path("seq.####.ari"), path("f.####." + ext)};
        ASSERT_EQ(convertWith("-q --frames 1001-1003", names).exitCode, 0) << ext;
        cutShort(path("f.1001." + ext), 2);
        cutShort(path("f.1002." + ext), std::filesystem::file_size(path("f.1002." + ext)) / 3);
        const auto result = convertWith("--verify --frames 1001-1003", names);
        EXPECT_EQ(result.exitCode, 1) << ext;
        const auto lines = result.outLines();
        ASSERT_EQ(lines.size(), 2u) << ext << "\n" << result.out;
        EXPECT_NE(lines[0].find("1001 " + path("f.1001." + ext) + ": unreadable: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[1].find("1002 " + path("f.1002." + ext) + ": unreadable: "), std::string::npos) << lines[1];
    }
}

TEST_F(ChunkConvert, VerifyTakesAFolderOrANonImageAtAnOutputNameAsUnreadable)
{
    const std::vector<std::string> names = {path("seq.####.ari"), path("w.####.png")};
    std::filesystem::create_directory(path("w.1001.png"));
    std::ofstream(path("w.1002.png")) << "not an image";
    const auto result = convertWith("--verify --frames 1001-1002", names);
    EXPECT_EQ(result.exitCode, 1);
    const auto lines = result.outLines();
    ASSERT_EQ(lines.size(), 2u) << result.out;
    EXPECT_EQ(lines[0], "1001 " + path("w.1001.png") + ": unreadable: not a regular file");
    EXPECT_EQ(lines[1].rfind("1002 " + path("w.1002.png") + ": unreadable: ", 0), 0u) << lines[1];
}

// Hostile files at the output names: every offset and length a header claims is checked against
// the file's size (in 64 bits: the TIFF case overflows 32), and a claimed size is never allocated
// before the pixels read (the PPM claims 21.6 GB of pixels, with none there).
TEST_F(ChunkConvert, VerifyTakesAHostileHeaderAsUnreadable)
{
    const auto bytes = [](std::initializer_list<int> values, std::size_t size = 0) {
        std::string file;
        for (const int v : values) file += static_cast<char>(v);
        file.resize(std::max(size, file.size()));
        return file;
    };
    struct Case {
        std::string ext, contents, reason;  // reason: empty for any of OpenImageIO's
    };
    const std::vector<Case> cases = {
        {"png", bytes({0x89, 'P', 'N', 'G'}, 10), "the file is 10 bytes, a header needs 20"},
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}, 64), "the file is 64 bytes, a chunk ends at 68"},
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0xff, 0xff, 0xff, 0xff}, 20),
         "the file is 20 bytes, a chunk ends at 4294967315"},
        {"png", bytes({0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 0, 'I', 'H', 'D', 'R', 0, 0, 0, 0}),
         "the file is 20 bytes and ends before its IEND chunk"},
        {"jpg", bytes({0xff, 0xd8, 0xff, 0xe0, 1, 0}, 64), "the file is 64 bytes, a segment ends at 260"},
        // A comment that holds the end marker's bytes is not the end.
        {"jpg", bytes({0xff, 0xd8, 0xff, 0xfe, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xd9}),
         "the file is 20 bytes and ends before its end marker"},
        {"jpg", bytes({0xff, 0xd8, 0xff, 0xe0}, 64), ""},  // a length below 2: libjpeg's to refuse
        // BigTIFF: 8-byte offsets and counts, 20-byte entries.
        {"tif", bytes({'I', 'I', 43, 0, 8, 0, 0, 0, 0xf0, 0xff, 0xff, 0xff, 0xff, 0, 0, 0}, 20),
         "the file is 20 bytes, its directory ends past 1099511627768"},
        {"tif", bytes({'I', 'I', 43, 0, 8, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}),
         "the file is 24 bytes, its directory ends at 18446744073709551615"},
        {"dpx", bytes({'S', 'D', 'P', 'X', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff}, 32),
         "the file is 32 bytes, its header says 4294967295"},
        {"dpx", bytes({'X', 'P', 'D', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0}, 32), ""},
        {"tif", bytes({'I', 'I', 42, 0, 0xf0, 0xff, 0xff, 0xff}, 20), "the file is 20 bytes, its directory ends past 4294967282"},
        {"tif", bytes({'M', 'M', 0, 42, 0, 0, 0, 8, 0xff, 0xff}, 20), "the file is 20 bytes, its directory ends at 786434"},
        // One entry: 2^32 - 1 LONGs at offset 2^32 - 1.
        {"tif", bytes({'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0, 1, 4, 0, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0}),
         "the file is 26 bytes, its tags end at 21474836475"},
        {"ppm", "P6\n60000 60000\n65535\n" + std::string(100, 'x'), "its pixels do not read"},
        {"ppm", "P6\n200000 200000\n65535\n" + std::string(100, 'x'), "its header claims 240000000000 bytes of pixels"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string output = path("h" + std::to_string(i) + ".1001." + cases[i].ext);
        std::ofstream(output, std::ios::binary) << cases[i].contents;
        const auto result = convertWith("--verify --frames 1001", {path("seq.####.ari"), path("h" + std::to_string(i) + ".####." + cases[i].ext)});
        EXPECT_EQ(result.exitCode, 1) << i;
        EXPECT_EQ(result.out.rfind("1001 " + output + ": unreadable: " + cases[i].reason, 0), 0u) << i << "\n" << result.out;
    }
}

// A tiled output (not one ari writes, but a farm may retile) reads whole by rows of tiles, and a
// damaged tile in it is found.
TEST_F(ChunkConvert, VerifyReadsATiledFileByRowsOfTiles)
{
    const std::vector<std::string> names = {path("seq.####.ari"), path("t.####.tif")};
    ASSERT_EQ(convertWith("-q --frames 1001-1002", names).exitCode, 0);
    for (const std::string frame : {"1001", "1002"}) {
        const std::string file = path("t." + frame + ".tif");
        const auto retiled = testsupport::runProgram({"tiffcp", "-c", "zip", "-t", "-w", "16", "-l", "16", file, file + ".tiled"});
        ASSERT_EQ(retiled.exitCode, 0) << retiled.all();
        std::filesystem::rename(file + ".tiled", file);
    }
    EXPECT_EQ(convertWith("--verify --frames 1001-1002", names).exitCode, 0);
    // The tiles are written before the directory: bytes in the middle are a tile's.
    {
        std::fstream damaged(path("t.1002.tif"), std::ios::in | std::ios::out | std::ios::binary);
        damaged.seekp(static_cast<std::streamoff>(std::filesystem::file_size(path("t.1002.tif")) / 2));
        damaged << std::string(64, '\xff');
    }
    const auto result = convertWith("--verify --frames 1001-1002", names);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out.rfind("1002 " + path("t.1002.tif") + ": unreadable: ", 0), 0u) << result.out;
}

} // namespace
} // namespace ari::test
