#pragma once
// Runs code in a forked child with its standard output and error captured, for tests that check
// what a program or the plug-in prints and how it exits. RunProgram.h runs programs this way.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>

#include "FileContents.h"

namespace testsupport {

// The exit code in a waitpid status, or 128 + the signal that ended the child (as a shell says).
inline int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

struct CapturedChild {
    int status = 0;  // as waitpid reports it
    std::string out;
    std::string err;

    int exitCode() const { return exitCodeOf(status); }
};

// Everything buffered goes out before a fork, so that neither process writes it twice.
inline void flushAllStreams()
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
}

// `child` runs in the forked process, with stdout and stderr going to temporary files; its
// return value is the child's exit code (an exec that succeeds never returns).
inline CapturedChild runCaptured(const std::function<int()>& child)
{
    char outName[] = "/tmp/ioari-test-out-XXXXXX";
    char errName[] = "/tmp/ioari-test-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    flushAllStreams();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int code = child();
        flushAllStreams();
        _exit(code);
    }
    CapturedChild result;
    waitpid(pid, &result.status, 0);
    result.out = readText(outName);
    result.err = readText(errName);
    close(outFd);
    close(errFd);
    std::remove(outName);
    std::remove(errName);
    return result;
}

} // namespace testsupport
