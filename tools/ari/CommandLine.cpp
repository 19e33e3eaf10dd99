/*
 * Walks the words once from left to right and sorts each into a CommandLine, with the caller's two
 * lists deciding which flags are legal and which take a value. The first unknown option or missing
 * value ends the parse with an exception, so no partial result is returned.
 */
#include "CommandLine.h"

#include <algorithm>

#include "UsageError.h"

namespace ari {
namespace {

bool listed(const std::vector<std::string>& list, const std::string& word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

} // namespace

bool CommandLine::hasFlag(const std::string& flag) const { return listed(flags, flag); }

CommandLine parseCommandLine(const std::vector<std::string>& words, const std::vector<std::string>& plainFlags,
                             const std::vector<std::string>& valueFlags)
{
    CommandLine line;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // An empty word or a lone "-" is too short to be an option and counts as positional.
        if (word.size() < 2 || word[0] != '-') {
            line.positional.push_back(word);
            continue;
        }
        if (word == "--") {
            line.positional.insert(line.positional.end(), words.begin() + static_cast<long>(i) + 1, words.end());
            break;
        }
        std::string flag = word;
        std::string value;
        bool hasValue = false;
        // Only the first "=" splits, so "--set=a=b" gives the flag "--set" and the value "a=b".
        if (const auto equals = word.find('='); word.rfind("--", 0) == 0 && equals != std::string::npos) {
            flag = word.substr(0, equals);
            value = word.substr(equals + 1);
            hasValue = true;
        }
        const bool takesValue = flag == "--plugin" || flag == "--set" || listed(valueFlags, flag);
        if (!takesValue) {
            if (hasValue || !listed(plainFlags, flag)) throw UsageError("unknown option " + word);
            line.flags.push_back(flag);
            continue;
        }
        if (!hasValue) {
            if (i + 1 >= words.size()) throw UsageError(flag + " needs a value");
            // The next word is taken even if it begins with "-", so "--frames -5" works where
            // "--frames" is a value flag; advancing i keeps it from being parsed again.
            value = words[++i];
        }
        if (flag == "--plugin")
            line.pluginPath = value;
        else if (flag == "--set")
            line.settings.push_back(parseAssignment(value));
        else
            line.valued.emplace_back(flag, value);
    }
    return line;
}

} // namespace ari
