// ari: a command-line host of the io_ari plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "PluginLoader.h"
#include "SettingsCommand.h"
#include "UsageError.h"

namespace {

const char* const usage =
    "usage: ari COMMAND [--plugin PATH] [options]\n"
    "  ari settings [--set NAME=VALUE]...   the reader's settings after IOARI_ARGS and the --sets, as JSON\n"
    "The plug-in is --plugin PATH, else $IOARI_PLUGIN, else io_ari.so beside ari.\n";

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    try {
        if (words.empty()) throw ari::UsageError("no command given");
        const std::string& command = words.front();
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        if (command == "settings") return ari::runSettings(arguments);
        if (command == "--help" || command == "-h" || command == "help") {
            std::cout << usage;
            return 0;
        }
        throw ari::UsageError("unknown command '" + command + "'");
    } catch (const ari::UsageError& error) {
        std::cerr << "ari: " << error.what() << "\n" << usage;
        return ari::exitUsage;
    } catch (const ari::PluginError& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "ari: " << error.what() << "\n";
        return 1;
    }
}
