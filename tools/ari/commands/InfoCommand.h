#pragma once
#include <string>
#include <vector>

namespace ari {

// `ari info [-v] [--json] [--decode] [--set NAME=VALUE]... FILE...`: what the reader's probe (or,
// with --decode, its decode) reports for each file. A failed file prints "FILE: reason" on
// stderr and the others still run; the exit status is then 1.
int runInfo(const std::vector<std::string>& arguments);

} // namespace ari
