// ari: a command-line host of the io_ari plug-in.
#include <iostream>
#include <string>
#include <vector>

#include "ConvertCommand.h"
#include "InfoCommand.h"
#include "MakeCommand.h"
#include "PluginLoader.h"
#include "ReaderOutput.h"
#include "SettingsCommand.h"
#include "UsageError.h"

namespace {

const char* const usage =
    "usage: ari COMMAND [--plugin PATH] [options]\n"
    "  ari info [-v] [-q] [--json [--raw]] [--decode] [--set NAME=VALUE]... FILE...\n"
    "      what the reader's probe (or decode) reports for each file\n"
    "  ari convert [--set NAME=VALUE]... [--frames LIST] [--frame-offset N] [--jobs N] [--threads N] [-d TYPE]\n"
    "              [--compression NAME] [--review] [--look aces|technical] [--no-clobber] [--sync]\n"
    "              [--skip-bad-frames] [-q|-v] IN OUT\n"
    "      one frame or a sequence (name.####.ari, name.%04d.ari) to .exr .tif .dpx .png .ppm .jpg\n"
    "  ari settings [--list] [--set NAME=VALUE]...\n"
    "      the reader's settings after IOARI_ARGS and the --sets, as JSON; --list: every setting and its values\n"
    "  ari make [--width N] [--height N] [--data-type 1|2|4] [--data-space 0|1] [--data-offset N]\n"
    "           [--camera TEXT] [--wb R,G,B] [--wb-applied] [--kelvin K] [--ei N] [--black N]\n"
    "           [--matrix 12 numbers] [--target-colorspace 0..3] [--sharpness N] [--squeeze F] [--flip N]\n"
    "           [--active X,Y,W,H] [--full X,Y,W,H] [--header-version N] [--content-version N]\n"
    "           [--scene gradient|chart|zoneplate|flat|sample] [--timecode hh:mm:ss:ff|hh:mm:ss;ff] [--fps F]\n"
    "           [--image LINEAR.exr] [--frames LIST] OUT.ari\n"
    "      writes a synthetic ARRIRAW file from a built-in scene or a scene-linear camera-native\n"
    "      OpenEXR image, or with OUT a frame pattern and --frames a sequence\n"
    "The plug-in is --plugin PATH, else $IOARI_PLUGIN, else io_ari.so beside ari.\n";

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    ari::routeReaderOutput();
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
        const std::string& command = words[first];
        std::vector<std::string> arguments(words.begin() + static_cast<long>(first) + 1, words.end());
        for (const std::string& word : arguments)
            if (word == "--help" || word == "-h") {
                std::cout << usage;
                return 0;
            }
        arguments.insert(arguments.begin(), leading.begin(), leading.end());
        if (command == "settings") return ari::runSettings(arguments);
        if (command == "info") return ari::runInfo(arguments);
        if (command == "make") return ari::runMake(arguments);
        if (command == "convert") return ari::runConvert(arguments);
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
