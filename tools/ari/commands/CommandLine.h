#pragma once
// The arguments of one ari command after the command word, read with Boost.Program_options:
// --plugin and repeated --set, which every command takes, the command's own options and its
// positional arguments.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/program_options/options_description.hpp>
#include <boost/program_options/option.hpp>

#include "reader/ReaderSettings.h"

namespace ari {

// A command's option taking one value: `name` is "width" for --width, ",d" for -d; `valueName`
// ("N") and `help` (one line; a choice list in it is made from the code's table) are what
// `ari COMMAND --help` shows. `handle` gets the option as
// spelt on the command line and its value, when CommandLine::apply meets it.
using OptionHandler = std::function<void(const std::string& option, const std::string& value)>;
void addValueOption(boost::program_options::options_description& options, const char* name, const char* valueName,
                    const std::string& help, OptionHandler handle);
// A command's option taking none: sets `given` when present.
void addFlag(boost::program_options::options_description& options, const char* name, bool& given, const std::string& help);

// Thrown by CommandLine when the words hold --help or -h: `what()` is the command's help, its
// usage lines and every option it takes with its line of description. Nothing else has run.
class HelpRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The help of `command` ("convert"), whose own options are `options`.
std::string commandHelp(const std::string& command, const boost::program_options::options_description& options);

struct CommandLine {
    // Reads `words` against the command's `options` (which must outlive this). The first faulty
    // word is a UsageError: "unknown option WORD", "OPTION needs a value", or what --set's
    // parser says. A value option takes the next word (or "=VALUE", which may be empty) as its
    // value, whatever it looks like; one-letter options are never grouped or given an attached value.
    // Any word --help or -h (even one that would be a value) is a HelpRequest for `command`.
    CommandLine(const std::vector<std::string>& words, const boost::program_options::options_description& options,
                const std::string& command);

    // Hands the command's options to their handlers and flags, in command-line order. Apart from
    // the reading, so that a command checks its positional arguments before their values.
    void apply() const;

    std::string pluginPath;                   // --plugin PATH; empty: the default search
    std::vector<SettingAssignment> settings;  // --set NAME=VALUE, in order
    std::vector<std::string> positional;

private:
    const boost::program_options::options_description& options_;
    std::vector<boost::program_options::option> given_;  // the command's own options, in order
};

} // namespace ari
