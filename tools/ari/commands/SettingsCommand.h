#pragma once
#include <string>
#include <vector>

namespace ari {

// `ari settings [--set NAME=VALUE]...`: makes a reader (IOARI_ARGS applies), applies the --set
// assignments in order and prints, as the last line of stdout, one JSON object of what the
// reader's getters answer.
int runSettings(const std::vector<std::string>& arguments);

} // namespace ari
