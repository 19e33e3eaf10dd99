#pragma once
// The real ari binary run as a child process with a chosen environment.
#include <string>
#include <vector>

#include "RunProgram.h"

namespace ari::test {

using testsupport::Environment;
using testsupport::ProgramResult;
using testsupport::readText;

// Neither the plug-in path nor the start-up options of the test's own environment reach ari.
inline const Environment cleanEnvironment = {{"IOARI_ARGS", std::nullopt}, {"IOARI_PLUGIN", std::nullopt}};

inline ProgramResult runAri(const std::vector<std::string>& arguments, const Environment& environment = {})
{
    std::vector<std::string> words{ARI_PROGRAM_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return testsupport::runProgram(words, environment);
}

} // namespace ari::test
