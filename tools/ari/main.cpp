// ari: a command-line host of the io_ari plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandSynopsis.h"
#include "ConvertCommand.h"
#include "InfoCommand.h"
#include "MakeCommand.h"
#include "PluginLoader.h"
#include "ReaderOutput.h"
#include "SettingsCommand.h"
#include "UsageError.h"
#include "VersionReport.h"

// Splits the words into leading --plugin options, a command and its arguments, then returns the
// command's own exit status. Failures arrive as exceptions: a usage error gives status 2 with the
// usage text, other standard exceptions give 1, and a help request counts as success.
int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    ari::routeReaderOutput();
    try {
        // --plugin may also come before the command; it is then handed to the command.
        std::vector<std::string> leading;
        std::size_t first = 0;
        // The prefix match also accepts --plugin=path as one word, while a bare --plugin takes the
        // next word as its value. With "--plugin a.so info x", first stops at 2, on info.
        while (first < words.size() && words[first].rfind("--plugin", 0) == 0) {
            leading.push_back(words[first]);
            if (words[first] == "--plugin" && first + 1 < words.size()) leading.push_back(words[++first]);
            ++first;
        }
        // Also reached when the line holds nothing but --plugin options.
        if (first >= words.size()) throw ari::UsageError("no command given");
        const std::string& command = words[first];
        std::vector<std::string> arguments(words.begin() + static_cast<long>(first) + 1, words.end());
        if (command == "--version") {
            std::cout << ari::versionReport();
            return 0;
        }
        // A command's own --help is its CommandLine's; any other word with --help gets them all.
        if (!ari::findSynopsis(command))
            for (const std::string& word : arguments)
                if (word == "--help" || word == "-h") {
                    std::cout << ari::programUsage();
                    return 0;
                }
        // The leading options go in front, so "--plugin a.so info x" hands runInfo "--plugin a.so
        // x".
        arguments.insert(arguments.begin(), leading.begin(), leading.end());
        if (command == "settings") return ari::runSettings(arguments);
        if (command == "info") return ari::runInfo(arguments);
        if (command == "make") return ari::runMake(arguments);
        if (command == "convert") return ari::runConvert(arguments);
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << ari::programUsage();
            return 0;
        }
        throw ari::UsageError("unknown command '" + command + "'");
    } catch (const ari::HelpRequest& help) {
        std::cout << help.what();
        return 0;
    } catch (const ari::UsageError& error) {
        // UsageError derives from std::runtime_error, so this handler must stay ahead of the
        // std::exception one, or the status would become 1.
        std::cerr << "ari: " << error.what() << "\n" << ari::programUsage();
        return ari::exitUsage;
    } catch (const ari::PluginError& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    }
}
