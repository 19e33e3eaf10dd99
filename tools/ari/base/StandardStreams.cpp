/*
 * Fills closed standard descriptors at start-up and checks standard output at the end. The cause
 * of a failed write is kept in one atomic, so the final check can name it even when the stream no
 * longer can.
 */
#include "base/StandardStreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

namespace ari {
namespace {

std::atomic<int> firstOutputFailure{0};

} // namespace

void openClosedStandardStreams() noexcept
{
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is `fd`, those below it being open by now.
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened != -1 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

void noteStandardOutputFailure() noexcept
{
    int none = 0;
    // Swaps only while the stored value is 0, so the earliest non-zero errno is the one kept.
    firstOutputFailure.compare_exchange_strong(none, errno);
}

void checkStandardOutput()
{
    // Without this, a flush failing without an errno of its own would record one left by unrelated
    // work.
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    if (!flushed) noteStandardOutputFailure();
    if (std::cout && flushed && !std::ferror(stdout)) return;
    const int reason = firstOutputFailure.load();
    std::cout.clear();
    throw std::runtime_error(std::string("cannot write the standard output: ") +
                             (reason != 0 ? std::strerror(reason) : "a write failed"));
}

} // namespace ari
