#pragma once
// Runs the real ari binary as a child process with a chosen environment and collects its
// stdout, stderr and exit status.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace ari::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;

    std::vector<std::string> outLines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string lastOutLine() const
    {
        const auto lines = outLines();
        return lines.empty() ? std::string() : lines.back();
    }
};

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// `environment`: variables to set (a value) or remove (nullopt) in the child.
inline ProgramResult runAri(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::optional<std::string>>& environment = {})
{
    char outName[] = "/tmp/ari-test-out-XXXXXX";
    char errName[] = "/tmp/ari-test-err-XXXXXX";
    const int outFd = mkstemp(outName);
    const int errFd = mkstemp(errName);
    std::vector<std::string> words{ARI_PROGRAM_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProgramResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(outName);
    result.err = slurp(errName);
    close(outFd);
    close(errFd);
    std::remove(outName);
    std::remove(errName);
    return result;
}

} // namespace ari::test
