#pragma once
// What `ari --help` says of each command: its usage lines and a summary. The per-command help
// (`ari COMMAND --help`) starts with the same lines, so each is written once; their choice lists
// (formats, scenes) come from the code's tables.
#include <string>
#include <vector>

namespace ari {

struct CommandSynopsis {
    std::string name;     // "convert"
    std::string usage;    // "  ari convert ...\n", possibly several lines
    std::string summary;  // "      one frame or ...\n"
    bool takesSet;        // whether --set NAME=VALUE is one of its options
};

const std::vector<CommandSynopsis>& commandSynopses();
const CommandSynopsis* findSynopsis(const std::string& command);

// The text of `ari --help`, also printed after a usage error that names no known command.
std::string programUsage();

// What follows the reason of a usage error of `command` (a known one): its usage lines and
// where its options are described.
std::string commandUsage(const std::string& command);

} // namespace ari
