#pragma once
// Real programs (ari, iinfo, oiiotool) run as child processes with a chosen environment: run to
// the end with their output captured, or started for a test that signals or pipes them itself.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CapturedChild.h"
#include "FileContents.h"

namespace testsupport {

// Variables to set (a value) or remove (nullopt) in the child.
using Environment = std::map<std::string, std::optional<std::string>>;

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    std::string all() const { return out + err; }
    std::vector<std::string> outLines() const { return splitLines(out); }
    std::string lastOutLine() const
    {
        const auto lines = outLines();
        return lines.empty() ? std::string() : lines.back();
    }
};

// In a child: applies `environment` and replaces the process with words[0] (looked up on PATH
// when it holds no slash); returns 127 only when the exec fails.
inline int execProgram(std::vector<std::string> words, const Environment& environment)
{
    for (const auto& [name, value] : environment) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    return 127;
}

// words[0] is the program's path, the rest its arguments.
inline ProgramResult runProgram(const std::vector<std::string>& words, const Environment& environment = {})
{
    const CapturedChild child = runCaptured([&] { return execProgram(words, environment); });
    return ProgramResult{child.exitCode(), child.out, child.err};
}

// Starts the program without waiting for it; `inChild` runs first in the child (to redirect its
// output, say). The caller waits for the pid.
inline pid_t startProgram(const std::vector<std::string>& words, const Environment& environment,
                          const std::function<void()>& inChild = {})
{
    flushAllStreams();
    const pid_t pid = fork();
    if (pid == 0) {
        if (inChild) inChild();
        _exit(execProgram(words, environment));
    }
    return pid;
}

// The waitpid status of a started program once it has ended.
inline int waitForProgram(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

} // namespace testsupport
