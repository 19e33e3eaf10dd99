// The write path under a hostile user, a full disk and a farm: outputs are created exclusively,
// never through a link, published only when every byte is written, never replaced under
// --no-clobber; no library ends the process; signals and closed pipes leave nothing behind;
// IOARI_ARGS is merged, not dropped; frame lists and names are taken as they are meant.
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "ConvertFixture.h"
#include "output/OutputFile.h"
#include "output/UnfinishedFiles.h"

namespace ari::test {
namespace {

using OIIO::TypeDesc;

const std::vector<std::string> everyFormat = {"exr", "tif", "dpx", "png", "ppm", "jpg"};

class WritePath : public ConvertFixture {
protected:
    static std::span<const unsigned char> bytesOf(const std::string& text)
    {
        return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
    }
    static bool isRegularFile(const std::string& p)
    {
        struct stat status {};
        return ::lstat(p.c_str(), &status) == 0 && S_ISREG(status.st_mode);
    }
};

// A file filled where it lies (a mapping of the temporary file on a file system that reserves its
// blocks, else memory written out): every byte as filled, the rules kept, and a fill that fails
// leaves nothing behind.
TEST_F(WritePath, FilledFilesHoldWhatWasFilledAndNothingOfAFailedFill)
{
    const std::size_t size = (std::size_t(5) << 20) + 19;  // more than one 2 MiB band, not a whole page
    const auto pattern = [](std::span<unsigned char> bytes) {
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + (i >> 12));
    };
    std::ofstream(path("replaced")) << "old";
    for (const char* name : {"filled", "replaced"}) {
        ASSERT_EQ(publishFilled(path(name), size, 4, pattern, {}), Publication::Written) << name;
        const std::string text = readText(path(name));
        ASSERT_EQ(text.size(), size) << name;
        std::vector<unsigned char> expected(size);
        pattern(expected);
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const unsigned char*>(text.data()))) << name;
    }
    std::ofstream(path("kept")) << "first";
    EXPECT_EQ(publishFilled(path("kept"), 7, 1, pattern, {.noClobber = true, .sync = true}), Publication::Kept);
    EXPECT_EQ(readText(path("kept")), "first");
    EXPECT_THROW(publishFilled(path("failed"), size, 2, [](std::span<unsigned char>) { throw std::runtime_error("no"); }, {}),
                 std::runtime_error);
    EXPECT_FALSE(std::filesystem::exists(path("failed")));
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(WritePath, PublishingNeverFollowsALinkAndNeverReplacesUnderNoClobber)
{
    // A link at the final name is replaced by the file, never written through.
    std::ofstream(path("victim")) << "precious";
    std::filesystem::create_symlink(path("victim"), path("linked"));
    EXPECT_EQ(publishFile(path("linked"), bytesOf("new"), {}), Publication::Written);
    EXPECT_EQ(readText(path("victim")), "precious");
    EXPECT_TRUE(isRegularFile(path("linked")));
    EXPECT_EQ(readText(path("linked")), "new");

    // --no-clobber: a file that is there by the time of the rename wins, through a link too.
    std::ofstream(path("done")) << "finished by another task";
    EXPECT_EQ(publishFile(path("done"), bytesOf("late"), {.noClobber = true}), Publication::Kept);
    EXPECT_EQ(readText(path("done")), "finished by another task");
    std::filesystem::create_symlink(path("done"), path("done-link"));
    EXPECT_EQ(publishFile(path("done-link"), bytesOf("late"), {.noClobber = true}), Publication::Kept);
    EXPECT_EQ(publishFile(path("fresh"), bytesOf("first"), {.noClobber = true, .sync = true}), Publication::Written);
    EXPECT_EQ(readText(path("fresh")), "first");

    // What no run can keep or replace is an error.
    std::filesystem::create_directory(path("folder"));
    std::filesystem::create_symlink(path("nowhere"), path("dangling"));
    for (const bool noClobber : {false, true})
        EXPECT_THROW(publishFile(path("folder"), bytesOf("x"), {.noClobber = noClobber}), std::runtime_error) << noClobber;
    EXPECT_THROW(publishFile(path("dangling"), bytesOf("x"), {.noClobber = true}), std::runtime_error);
    EXPECT_THROW(finishedOutputExists(path("folder")), std::runtime_error);
    EXPECT_THROW(finishedOutputExists(path("dangling")), std::runtime_error);
    EXPECT_TRUE(finishedOutputExists(path("done-link")));
    EXPECT_FALSE(finishedOutputExists(path("absent")));

    // The mode comes from the umask; the longest legal name works (the temporary name is short).
    const mode_t previous = ::umask(027);
    const std::string longest(255, 'n');
    const bool published = publishFile(path(longest), bytesOf("x"), {}) == Publication::Written;
    ::umask(previous);
    EXPECT_TRUE(published);
    struct stat status {};
    ASSERT_EQ(::stat(path(longest).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_FALSE(temporaryFilesLeft());
}

// A FIFO or a device at OUT is no finished output: --no-clobber refuses it by name, without opening
// it (a FIFO would block), for a frame and for a movie, and leaves it as it was.
TEST_F(WritePath, NoClobberKeepsAFileNeverAFifoOrADevice)
{
    const std::string file = make("in.ari");
    struct Case {
        std::string out, reason;
        bool fifo;
    };
    for (const Case& c : std::vector<Case>{{"fifo.exr", "a FIFO is in the way", true},
                                           {"fifo.mov", "a FIFO is in the way", true},
                                           {"null.png", "a device is in the way", false}}) {
        const std::string out = path(c.out);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
        else
            std::filesystem::create_symlink("/dev/null", out);
        const auto result = convert({"-q", "--no-clobber", file, out});
        EXPECT_EQ(result.exitCode, 1) << c.out;
        EXPECT_NE(result.err.find(out + ": " + c.reason + ", not a finished output"), std::string::npos) << result.err;
        struct stat status {};
        ASSERT_EQ(::lstat(out.c_str(), &status), 0);
        EXPECT_TRUE(c.fifo ? S_ISFIFO(status.st_mode) : S_ISLNK(status.st_mode)) << c.out;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(WritePath, EveryFormatReplacesALinkAtTheOutputNameWithoutFollowingIt)
{
    const std::string file = make("in.ari");
    for (const std::string& ext : everyFormat) {
        const std::string victim = path("victim." + ext), out = path("out." + ext);
        std::ofstream(victim) << "precious";
        std::filesystem::create_symlink(victim, out);
        const auto result = convert({"-q", file, out});
        ASSERT_EQ(result.exitCode, 0) << ext << ": " << result.err;
        EXPECT_EQ(readText(victim), "precious") << ext;
        EXPECT_TRUE(isRegularFile(out)) << ext;
        EXPECT_EQ(readImage(out, TypeDesc::UINT16).imageSpec.width, 64) << ext;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(WritePath, ALibraryThatFailsFailsOnlyItsFrame)
{
    // libjpeg refuses more than 65,500 pixels a side; its own handler would end the process.
    const std::vector<std::string> wide = {"--width", "32768", "--height", "2", "--scene", "flat"};
    std::vector<std::string> sequence = wide;
    sequence.insert(sequence.end(), {"--frames", "1-4"});
    make("w.####.ari", sequence);
    const auto one = convert({"-q", "--set", "anamorphFactor=2", path("w.0001.ari"), path("one.jpg")});
    EXPECT_EQ(one.exitCode, 1);
    EXPECT_NE(one.err.find(path("w.0001.ari") + ": JPEG: Maximum supported image dimension is 65500 pixels"), std::string::npos)
        << one.err;
    // Several at once, going on past each: every frame fails on its own, the process ends normally.
    const auto four = convert({"--jobs", "4", "--skip-bad-frames", "--set", "anamorphFactor=2", path("w.####.ari"), path("w.####.jpg")});
    EXPECT_EQ(four.exitCode, 1) << four.err;
    EXPECT_NE(four.out.find("0 written, 0 kept, 4 failed"), std::string::npos) << four.out;
    // Without the squeeze the same frames fit.
    EXPECT_EQ(convert({"-q", "--jobs", "4", path("w.####.ari"), path("w.####.jpg")}).exitCode, 0);
    EXPECT_FALSE(temporaryFilesLeft());
}

// A folder on a 40 KB tmpfs: every format's frame is larger than the disk.
TEST_F(WritePath, AFullDiskFailsTheFrameAndLeavesNothing)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    const std::string disk = path("disk");
    std::filesystem::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=40k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    const std::string file = make("mid.ari", {"--width", "256", "--height", "144"});
    // All but 4 KB taken, so that even a well-compressed JPEG does not fit.
    const std::string filler = disk + "/filler";
    std::ofstream(filler) << std::string(36 * 1024, 'f');
    for (const std::string& ext : everyFormat) {
        const auto result = convert({"-q", "--sync", file, disk + "/out." + ext});
        EXPECT_EQ(result.exitCode, 1) << ext;
        EXPECT_NE(result.err.find("No space left on device"), std::string::npos) << ext << ": " << result.err;
    }
    std::filesystem::remove(filler);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(disk)) left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << left.front();
    // A frame that fits is written there.
    EXPECT_EQ(convert({"-q", make("small.ari", {"--width", "16", "--height", "8"}), disk + "/small.exr"}).exitCode, 0);
    ::umount2(disk.c_str(), MNT_DETACH);
}

TEST_F(WritePath, IoariArgsAreMergedWithTheCommandLine)
{
    const std::string file = make("in.ari");
    struct Case {
        std::string args;
        std::vector<std::string> options;
        int threads;
    };
    const std::vector<Case> cases = {
        {"--threads=2 --colorspace=Video_ITU709", {"--threads", "3"}, 3},
        {"--threads 2  --colorspace=Video_ITU709", {"--threads", "3"}, 3},
        {"--colorspace=Video_ITU709 --threads=2", {}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {ARI_PROGRAM_PATH, "convert", "-q"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const std::string out = path("merged.exr");
        arguments.insert(arguments.end(), {file, out});
        const auto result = runAri({arguments.begin() + 1, arguments.end()}, {{"IOARI_ARGS", c.args}, {"IOARI_PLUGIN", std::nullopt}});
        ASSERT_EQ(result.exitCode, 0) << c.args << ": " << result.err;
        const ImageRead image = readImage(out, TypeDesc::HALF);
        EXPECT_EQ(image.imageSpec.get_string_attribute("ARRI-Decoder/ColorSpace"), "Video_ITU709") << c.args;
        EXPECT_EQ(image.imageSpec.get_int_attribute("ARRI-Decoder/NumCPUs"), c.threads) << c.args;
    }
    // A variable the reader refuses is a usage error: nothing is decoded or written.
    const auto refused = runAri({"convert", file, path("refused.exr")}, {{"IOARI_ARGS", "--colorspace=Video_ITU709 --bogus=1"}});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("ERROR: IOARI_ARGS"), std::string::npos) << refused.err;
    EXPECT_FALSE(std::filesystem::exists(path("refused.exr")));
}

TEST_F(WritePath, AClosedStdoutEndsTheReportingNotTheWork)
{
    make("seq.####.ari", {"--frames", "1-6"});
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = testsupport::startProgram(
        {ARI_PROGRAM_PATH, "convert", "-v", "--jobs", "3", path("seq.####.ari"), path("o.####.png")}, cleanEnvironment,
        [&] {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        });
    close(pipeEnds[1]);
    close(pipeEnds[0]);  // as `| head -0` would: the first line the child prints meets no reader
    const int status = testsupport::waitForProgram(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (int f = 1; f <= 6; ++f) EXPECT_TRUE(isRegularFile(path("o.000" + std::to_string(f) + ".png"))) << f;
    EXPECT_FALSE(temporaryFilesLeft());
}

TEST_F(WritePath, EveryFatalSignalRemovesTheFileBeingWritten)
{
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGABRT}) {
        const std::string unfinished = path(std::string(temporaryMarker) + std::to_string(signal));
        const testsupport::CapturedChild child = testsupport::runCaptured([&] {
            UnfinishedFiles::installSignalHandlers();
            std::ofstream(unfinished) << "half a frame";
            UnfinishedFiles::track(unfinished);
            raise(signal);
            return 0;
        });
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == signal) << strsignal(signal) << " " << child.status;
        EXPECT_FALSE(std::filesystem::exists(unfinished)) << strsignal(signal);
    }
    // A signal ignored when the program starts (nohup) stays ignored; SIGPIPE is ignored anyway.
    const testsupport::CapturedChild nohup = testsupport::runCaptured([] {
        ::signal(SIGHUP, SIG_IGN);
        UnfinishedFiles::installSignalHandlers();
        raise(SIGHUP);
        raise(SIGPIPE);
        return 7;
    });
    EXPECT_EQ(nohup.exitCode(), 7);
}

TEST_F(WritePath, ARunKilledMidSequenceLeavesNoTemporaryFiles)
{
    make("big.####.ari", {"--width", "960", "--height", "540", "--scene", "gradient", "--frames", "1-4"});
    for (const int signal : {SIGTERM, SIGUSR1}) {
        std::filesystem::remove(path("big.0001.exr"));
        const pid_t child = testsupport::startProgram(
            {ARI_PROGRAM_PATH, "convert", "-q", "--jobs", "2", path("big.####.ari"), path("big.####.exr")}, cleanEnvironment);
        // Stop the run once its first frame is out, while the others are decoded and written.
        for (int i = 0; i < 2000 && !std::filesystem::exists(path("big.0001.exr")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        kill(child, signal);
        const int status = testsupport::waitForProgram(child);
        EXPECT_TRUE(WIFEXITED(status) || (WIFSIGNALED(status) && WTERMSIG(status) == signal)) << status;
        EXPECT_FALSE(temporaryFilesLeft()) << strsignal(signal);
    }
}

// What SIGKILL leaves (no handler runs) is removed by the next run that writes in the folder, by
// name and only when no live process holds it: a file being written is locked by its writer.
TEST_F(WritePath, ALaterRunRemovesWhatAKilledRunLeftAndNothingElse)
{
    make("one.ari", {"--width", "64", "--height", "36"});
    const std::string abandoned = path(".ari-tmp-abcdefghij12");
    std::ofstream(abandoned) << "half a frame";
    const std::vector<std::string> notOurs = {".ari-tmp-ABCDEFGHIJKL", ".ari-tmp-short", ".ari-tmp-abcdefghijklm",
                                              "x.ari-tmp-abcdefghijkl", "sub/.ari-tmp-abcdefghijkl", "target"};
    std::filesystem::create_directory(path("sub"));
    for (const std::string& name : notOurs) std::ofstream(path(name)) << "kept";
    std::filesystem::create_symlink(path("target"), path(".ari-tmp-linklinklink"));
    std::filesystem::create_directory(path(".ari-tmp-folderfolder"));
    // A file this process is writing, and one a killed run left but another process locked.
    TemporaryFile writing(path("w.txt"));
    const std::string held = path(".ari-tmp-heldheldheld");
    std::ofstream(held) << "held";
    const int holder = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(holder, F_OFD_SETLK, &whole), 0);

    const auto run = convert({path("one.ari"), path("one.exr")});
    ::close(holder);
    ASSERT_EQ(run.exitCode, 0) << run.all();
    EXPECT_NE(run.err.find("ari: removed " + abandoned + ", left unfinished by a run that was killed\n"), std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    for (const std::string& name : notOurs) EXPECT_TRUE(isRegularFile(path(name))) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(path(".ari-tmp-linklinklink")));
    EXPECT_TRUE(std::filesystem::is_directory(path(".ari-tmp-folderfolder")));
    EXPECT_TRUE(isRegularFile(held));
    const std::string text = "written";
    const FilePiece pieces[] = {bytesOf(text)};
    writing.write(pieces);
    EXPECT_EQ(writing.publish({}), Publication::Written);
    EXPECT_EQ(readText(path("w.txt")), "written");
}

TEST_F(WritePath, NamesAreTakenAsTheyAreMeant)
{
    // A file that exists is a file, whatever it holds; its output name is taken as given.
    const std::string odd = make("shot@v2.ari");
    const auto converted = convert({"-q", odd, path("take#1.exr")});
    ASSERT_EQ(converted.exitCode, 0) << converted.err;
    EXPECT_EQ(readImage(path("take#1.exr"), TypeDesc::HALF).imageSpec.width, 64);
    EXPECT_EQ(runAri({"info", odd}, cleanEnvironment).exitCode, 0);
    // --frames makes it a pattern again.
    const auto pattern = convert({"-q", "--frames", "1", odd, path("p.#.exr")});
    EXPECT_EQ(pattern.exitCode, 1) << pattern.err;
    EXPECT_NE(pattern.err.find("missing frames"), std::string::npos) << pattern.err;
}

// Each file named once, a failed write by its output name (never the temporary one) and why.
TEST_F(WritePath, FailuresNameEachFileOnceAndSayWhy)
{
    const std::string in = make("in.ari");
    std::filesystem::create_directory(path("folder.exr"));
    std::ofstream(path("folder.exr/inside")) << "x";  // a folder that a rename cannot replace
    struct Case {
        std::string in, out, message;
    };
    const std::vector<Case> cases = {
        {path("missing.ari"), path("a.exr"), path("missing.ari") + ": cannot open: No such file or directory"},
        {in, path("none/b.exr"),
         in + ": cannot write " + path("none/b.exr") + ": cannot create a temporary file in " + path("none") +
             ": No such file or directory"},
        {in, path("folder.exr"), in + ": cannot write " + path("folder.exr") + ": cannot move the finished file into place: Is a directory"},
    };
    for (const auto& c : cases) {
        const auto result = convert({"-q", c.in, c.out});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.message + "\n");
    }
    EXPECT_FALSE(temporaryFilesLeft());
    const auto info = runAri({"info", path("missing.ari")}, cleanEnvironment);
    EXPECT_EQ(info.err, path("missing.ari") + ": cannot open: No such file or directory\n");
}

TEST_F(WritePath, FrameListsOutsideThirtyTwoBitsOrTooLongAreUsageErrors)
{
    make("s.####.ari", {"--frames", "1"});
    for (const std::string frames : {"-9223372036854775808", "-9223372036854775807-9223372036854775807", "99999999999",
                                     "1-2147483648", "-2147483649-0", "1-10000001", "1-5000000,5000001-10000001"}) {
        const auto result = convert({"--frames", frames, path("s.####.ari"), path("x.####.exr")});
        EXPECT_EQ(result.exitCode, 2) << frames << ": " << result.err;
        EXPECT_NE(result.err.find("--frames"), std::string::npos) << frames << ": " << result.err;
    }
    // The edges of the range are frame numbers like any other.
    const auto edges = convert({"-q", "--frames", "-2147483648,2147483647,1", path("s.####.ari"), path("x.####.exr")});
    EXPECT_EQ(edges.exitCode, 1);
    EXPECT_NE(edges.err.find("missing frames of " + path("s.####.ari") + ": -2147483648, 2147483647"), std::string::npos) << edges.err;
    EXPECT_FALSE(std::filesystem::exists(path("x.0001.exr")));  // missing frames stop the run
}

} // namespace
} // namespace ari::test
