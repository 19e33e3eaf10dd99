#pragma once
// Runs the real ari binary as a child process with a chosen environment and collects its
// stdout, stderr and exit status.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "CapturedChild.h"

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

using testsupport::slurp;

// `environment`: variables to set (a value) or remove (nullopt) in the child.
inline ProgramResult runAri(const std::vector<std::string>& arguments,
                            const std::map<std::string, std::optional<std::string>>& environment = {})
{
    std::vector<std::string> words{ARI_PROGRAM_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const testsupport::CapturedChild child = testsupport::runCaptured([&] {
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        execv(argv[0], argv.data());
        return 127;
    });
    return ProgramResult{child.exitCode(), child.out, child.err};
}

} // namespace ari::test
