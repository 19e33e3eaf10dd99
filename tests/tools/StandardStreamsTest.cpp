// ari's standard streams: one left closed by the caller never becomes a file ari writes, and an
// answer that cannot be written to stdout is an error, not a silent success.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "ConvertFixture.h"

namespace ari::test {
namespace {

class StandardStreams : public ConvertFixture {
protected:
    // ari run with `prepare` applied to its descriptors first; its stderr, when `prepare` leaves
    // it alone, in the file "err".
    struct Run {
        int status;
        std::string err;
    };
    Run runWith(std::vector<std::string> arguments, const std::function<void()>& prepare)
    {
        arguments.insert(arguments.begin(), ARI_PROGRAM_PATH);
        const std::string errFile = path("err");
        const pid_t child = testsupport::startProgram(arguments, cleanEnvironment, [&] {
            const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, 2);
            close(err);
            prepare();
        });
        const int status = testsupport::waitForProgram(child);
        return {testsupport::exitCodeOf(status), readText(errFile)};
    }
};

// Without the fix the movie's temporary file took the closed descriptor: the PROGRESS lines (on
// stdout) or the note that the clip gives no frame rate (on stderr) went into the movie.
TEST_F(StandardStreams, AClosedStdoutOrStderrNeverReachesTheMovie)
{
    make("clip.####.ari", {"--width", "320", "--height", "180", "--frames", "1-8"});
    for (const int closed : {STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(closed);
        const std::string movie = path("m" + std::to_string(closed) + ".mov");
        const Run run = runWith({"convert", path("clip.####.ari"), movie}, [&] {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, closed == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO);
            close(null);
            close(closed);
        });
        EXPECT_EQ(run.status, 0);
        const auto decoded = testsupport::runProgram({"ffmpeg", "-v", "error", "-i", movie, "-f", "null", "-"});
        EXPECT_EQ(decoded.exitCode, 0);
        EXPECT_EQ(decoded.err, "");
        const auto frames = testsupport::runProgram({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                                                     "-show_entries", "stream=nb_read_frames", "-of", "csv=p=0", movie});
        EXPECT_EQ(frames.out, "8\n") << frames.err;
        EXPECT_FALSE(temporaryFilesLeft());
    }
}

TEST_F(StandardStreams, AnAnswerLostOnAFullStdoutIsAnError)
{
    const std::string file = make("one.ari");
    make("seq.####.ari", {"--frames", "1-4"});
    const std::vector<std::vector<std::string>> commands = {
        {"info", "--json", file},
        {"info", file},
        {"settings"},
        {"settings", "--list"},
        {"convert", "--chunk-size", "2", "--list-chunks", path("seq.####.ari"), path("o.####.exr")},
        {"--version"},
        {"info", "--help"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.front() + " " + command.back());
        const Run run = runWith(command, [] {
            const int full = ::open("/dev/full", O_WRONLY);
            dup2(full, STDOUT_FILENO);
            close(full);
        });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ari: cannot write the standard output: No space left on device\n");
    }
    // --verify --print0's records are what a farm script acts on: losing them is said, though the
    // missing outputs make the exit status 1 either way.
    const Run verify = runWith({"convert", "--verify", "--print0", path("seq.####.ari"), path("o.####.exr")}, [] {
        const int full = ::open("/dev/full", O_WRONLY);
        dup2(full, STDOUT_FILENO);
        close(full);
    });
    EXPECT_EQ(verify.status, 1);
    EXPECT_NE(verify.err.find("ari: cannot write the standard output: No space left on device\n"), std::string::npos)
        << verify.err;
}

} // namespace
} // namespace ari::test
