#pragma once
// Runs code in a forked child with its standard output and error captured, for tests that check
// what a program or the plug-in prints and how it exits.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct CapturedChild {
    int status = 0;  // as waitpid reports it
    std::string out;
    std::string err;

    // The exit code, or 128 + the signal that ended the child.
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }
};

// `child` runs in the forked process, with stdout and stderr going to temporary files; its
// return value is the child's exit code (an exec that succeeds never returns).
inline CapturedChild runCaptured(const std::function<int()>& child)
{
    char outName[] = "/tmp/ioari-test-out-XXXXXX";
    char errName[] = "/tmp/ioari-test-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        const int code = child();
        std::cout.flush();
        std::cerr.flush();
        std::fflush(nullptr);
        _exit(code);
    }
    CapturedChild result;
    waitpid(pid, &result.status, 0);
    result.out = slurp(outName);
    result.err = slurp(errName);
    close(outFd);
    close(errFd);
    std::remove(outName);
    std::remove(errName);
    return result;
}

} // namespace testsupport
