// ari: a command-line host of the io_ari plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "base/ProcessEnd.h"
#include "base/StandardStreams.h"
#include "base/UsageError.h"
#include "commands/CommandLine.h"
#include "commands/CommandSynopsis.h"
#include "commands/ConvertCommand.h"
#include "commands/InfoCommand.h"
#include "commands/MakeCommand.h"
#include "commands/SettingsCommand.h"
#include "commands/VersionReport.h"
#include "reader/PluginLoader.h"
#include "reader/ReaderOutput.h"

namespace {

// For output that is the answer asked for: it must have reached stdout.
int printed(const std::string& text, int status = 0)
{
    std::cout << text;
    ari::checkStandardOutput();
    return status;
}

int runCommand(const std::string& command, const std::vector<std::string>& arguments)
{
    try {
        if (command == "settings") return printed("", ari::runSettings(arguments));
        if (command == "info") return printed("", ari::runInfo(arguments));
        if (command == "make") return ari::runMake(arguments);
        if (command == "convert") return ari::runConvert(arguments);
    } catch (const ari::HelpRequest& help) {
        return printed(help.what());
    }
    if (command == "--help" || command == "-h" || command == "help") return printed(ari::programUsage());
    throw ari::UsageError("unknown command '" + command + "'");
}

int runMain(int argc, char** argv)
{
    ari::openClosedStandardStreams();
    const std::vector<std::string> words(argv + 1, argv + argc);
    ari::routeReaderOutput();
    std::string command;
    try {
        // --plugin may also come before the command; it is then handed to the command.
        std::vector<std::string> leading;
        std::size_t first = 0;
        while (first < words.size() && words[first].rfind("--plugin", 0) == 0) {
            leading.push_back(words[first]);
            if (words[first] == "--plugin" && first + 1 < words.size()) leading.push_back(words[++first]);
            ++first;
        }
        if (first >= words.size()) throw ari::UsageError("no command given");
        command = words[first];
        std::vector<std::string> arguments(words.begin() + static_cast<long>(first) + 1, words.end());
        if (command == "--version") return printed(ari::versionReport());
        // A command's own --help is its CommandLine's; any other word with --help gets them all.
        if (!ari::findSynopsis(command))
            for (const std::string& word : arguments)
                if (word == "--help" || word == "-h") return printed(ari::programUsage());
        arguments.insert(arguments.begin(), leading.begin(), leading.end());
        return runCommand(command, arguments);
    } catch (const ari::UsageError& error) {
        // The reason first, then how the command is called (`ari COMMAND --help` has the rest).
        std::cerr << "ari: " << error.what() << "\n"
                  << (ari::findSynopsis(command) ? ari::commandUsage(command) : ari::programUsage());
        return ari::exitUsage;
    } catch (const ari::PluginError& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    }
}

} // namespace

int main(int argc, char** argv) { ari::endProcess(runMain(argc, argv)); }
