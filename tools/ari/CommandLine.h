#pragma once
// The arguments of one ari command after the command word: --plugin, repeated --set, the
// command's own flags and its positional arguments.
#include <string>
#include <vector>

#include "ReaderSettings.h"

namespace ari {

struct CommandLine {
    std::string pluginPath;                   // --plugin PATH; empty: the default search
    std::vector<SettingAssignment> settings;  // --set NAME=VALUE, in order
    std::vector<std::string> flags;           // other words beginning with "-", as given
    std::vector<std::string> positional;
    // Option values of flags that take one, keyed by the flag (e.g. "--width" -> "64").
    std::vector<std::pair<std::string, std::string>> valued;

    bool hasFlag(const std::string& flag) const;
};

// `valueFlags` take the next word (or "=VALUE") as their value; `plainFlags` take none. Any other
// word beginning with "-" is a UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& words, const std::vector<std::string>& plainFlags,
                             const std::vector<std::string>& valueFlags);

} // namespace ari
