#include "commands/CommandLine.h"

#include <optional>
#include <sstream>

#include <boost/program_options/parsers.hpp>
#include <boost/program_options/value_semantic.hpp>

#include "base/UsageError.h"
#include "commands/CommandSynopsis.h"

namespace ari {
namespace {

namespace po = boost::program_options;

const po::option_description* describedAs(const po::options_description& options, const std::string& spelling)
{
    if (spelling.rfind("--", 0) == 0)
        return spelling.size() > 2 ? options.find_nothrow(spelling.substr(2), false) : nullptr;
    return options.find_nothrow(spelling, false);  // one-letter options are found with their dash
}

// Boost reads a few words otherwise than ari always has: it refuses as a value a word that spells
// a one-letter option, and an empty "=VALUE"; it reads "-dVALUE" and groups "-vq". So every value
// option, and every word with an attached value or a single dash and more than one letter, is
// read here; flags, unknown options, "--" and positional words are Boost's. --set is parsed as
// it is met, so that its errors come in command-line order with the others.
class ValueOptionReader {
public:
    ValueOptionReader(const po::options_description& options, std::vector<SettingAssignment>& settings)
        : options_(options), settings_(settings)
    {
    }

    std::vector<po::option> operator()(std::vector<std::string>& words) const
    {
        const std::string word = words.front();
        if (word.size() < 2 || word[0] != '-') return {};
        const bool isLong = word[1] == '-';
        if (!isLong && word.size() > 2) throw UsageError("unknown option " + word);
        std::string spelling = word;
        std::optional<std::string> value;
        if (const auto equals = word.find('='); isLong && equals != std::string::npos) {
            spelling = word.substr(0, equals);
            value = word.substr(equals + 1);
        }
        const po::option_description* described = describedAs(options_, spelling);
        const bool takesValue = described && described->semantic()->max_tokens() > 0;
        if (value && !takesValue) throw UsageError("unknown option " + word);
        if (!takesValue) return {};
        std::size_t used = 1;
        if (!value) {
            if (words.size() < 2) throw UsageError(spelling + " needs a value");
            value = words[1];
            used = 2;
        }
        po::option option(described->key(spelling), {*value});
        option.original_tokens.assign(words.begin(), words.begin() + static_cast<long>(used));
        words.erase(words.begin(), words.begin() + static_cast<long>(used));
        if (option.string_key == "set") settings_.push_back(parseAssignment(*value));
        return {option};
    }

private:
    const po::options_description& options_;
    std::vector<SettingAssignment>& settings_;
};

} // namespace

void addValueOption(po::options_description& options, const char* name, const char* valueName, const std::string& help,
                    OptionHandler handle)
{
    const std::string option = name[0] == ',' ? std::string("-") + (name + 1) : std::string("--") + name;
    options.add_options()(name,
                          po::value<std::string>()->value_name(valueName)->notifier(
                              [option, handle = std::move(handle)](const std::string& value) { handle(option, value); }),
                          help.c_str());
}

void addFlag(po::options_description& options, const char* name, bool& given, const std::string& help)
{
    options.add_options()(name, po::bool_switch(&given), help.c_str());
}

std::string commandHelp(const std::string& command, const po::options_description& options)
{
    const CommandSynopsis* synopsis = findSynopsis(command);
    std::ostringstream text;
    if (synopsis) text << "usage:\n" << synopsis->usage << synopsis->summary;
    po::options_description shown("options", 110, 60);
    for (const auto& option : options.options()) shown.add(option);  // one table: the same widths
    shown.add_options()("plugin", po::value<std::string>()->value_name("PATH"),
                        "the plug-in to load; else $IOARI_PLUGIN, else io_ari.so beside ari");
    if (!synopsis || synopsis->takesSet)
        shown.add_options()("set", po::value<std::string>()->value_name("NAME=VALUE"),
                            "a reader setting, in order, after IOARI_ARGS; ari settings --list names them all");
    shown.add_options()("help,h", "this help");
    text << "\n" << shown << "\n";
    text << "Exit status: 0 success, 1 a file or frame failed, 2 a usage error. See ari(1).\n";
    return text.str();
}

CommandLine::CommandLine(const std::vector<std::string>& words, const po::options_description& options,
                         const std::string& command)
    : options_(options)
{
    for (const std::string& word : words)
        if (word == "--help" || word == "-h") throw HelpRequest(commandHelp(command, options));
    po::options_description every;
    every.add_options()("plugin", po::value<std::string>())("set", po::value<std::string>());
    every.add(options);
    // Boost wants a way of giving values to long and to short options named, though every value
    // option is read by ValueOptionReader; no guessing of abbreviations, no grouping.
    namespace style = po::command_line_style;
    const int wordStyle = style::allow_long | style::long_allow_adjacent | style::long_allow_next | style::allow_short |
                          style::allow_dash_for_short | style::short_allow_next;
    po::parsed_options parsed(&every);
    try {
        parsed = po::command_line_parser(words)
                     .options(every)
                     .style(wordStyle)
                     .extra_style_parser(ValueOptionReader(every, settings))
                     .run();
    } catch (const po::unknown_option& error) {
        throw UsageError("unknown option " + error.get_option_name());
    } catch (const po::error& error) {
        throw UsageError(error.what());
    }
    for (po::option& option : parsed.options) {
        if (option.string_key.empty())
            positional.push_back(option.value.front());
        else if (option.string_key == "plugin")
            pluginPath = option.value.front();
        else if (option.string_key != "set")
            given_.push_back(std::move(option));
    }
}

void CommandLine::apply() const
{
    for (const po::option& option : given_) {
        const po::value_semantic& semantic = *options_.find(option.string_key, false).semantic();
        boost::any value;
        semantic.parse(value, option.value, false);  // the words as given: bytes, not UTF-8 to convert
        semantic.notify(value);
    }
}

} // namespace ari
