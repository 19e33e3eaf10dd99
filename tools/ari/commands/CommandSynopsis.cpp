/*
 * Keeps the usage text of the commands in one table and builds the program-wide and per-command
 * usage messages from it. Containers, default codecs, image extensions and scene names are spliced
 * in from the tables of the code that handles them, so the help follows when those change. Lookups
 * hand out pointers into the table, which is never altered after it is built.
 */
#include "commands/CommandSynopsis.h"

#include "make/MakeScenes.h"
#include "movie/MovieFormat.h"
#include "picture/OutputFormat.h"

namespace ari {
namespace {

// "OUT.mov|.mxf|.mp4" of the usage line, and ".mov prores_hq, ..." (each container's default
// codec) of the summary.
std::string movieOutputs()
{
    // The starting word doubles as the first-pass test: while the text is still OUT the extension
    // is joined by a bare dot, afterwards by a bar and a dot, as in OUT.mov|.mxf.
    std::string text = "OUT";
    for (const MovieContainer container : movieContainers())
        text += std::string(text == "OUT" ? "." : "|.") + movieContainerExtension(container);
    return text;
}

std::string movieDefaults()
{
    // Empty only before the first container, which therefore gets no leading comma.
    std::string text;
    for (const MovieContainer container : movieContainers())
        text += std::string(text.empty() ? "." : ", .") + movieContainerExtension(container) + " " +
                movieCodecName(defaultMovieCodec(container));
    return text;
}

} // namespace

const std::vector<CommandSynopsis>& commandSynopses()
{
    // Built on the first call, which the language makes safe between threads, and kept until the
    // program ends, so references and pointers to its entries stay valid. The order of the entries
    // is their order in the program's help.
    static const std::vector<CommandSynopsis> synopses = {
        {"info", "  ari info [-v] [-q] [--json [--raw]] [--decode] [--set NAME=VALUE]... FILE...\n",
         "      what the reader's probe (or decode) reports for each file\n", true},
        {"convert",
         "  ari convert [--set NAME=VALUE]... [--frames LIST] [--frame-offset N] [--jobs N] [--threads N] [-d TYPE]\n"
         "              [--compression NAME] [--review] [--look aces|technical] [--no-clobber] [--sync]\n"
         "              [--skip-bad-frames] [--chunk I/N | --chunk-size K --chunk I] [-q|-v] IN OUT\n"
         "  ari convert --chunk-size K|--chunk I/N --list-chunks [options] IN OUT\n"
         "  ari convert --verify [--chunk-size K] [--chunk I/N|I] [options] IN OUT\n"
         "  ari convert [--codec NAME] [--quality N|--bitrate RATE] [--burn-in] [--resize WxH|N%] [options] IN " +
             movieOutputs() + "\n",
         "      one frame or a sequence (name.####.ari, name.%04d.ari) to " + outputExtensions() + ",\n"
         "      or to one movie (by default " + movieDefaults() + ")\n", true},
        {"settings", "  ari settings [--list] [--set NAME=VALUE]...\n",
         "      the reader's settings after IOARI_ARGS and the --sets, as JSON; --list: every setting and its values\n",
         true},
        {"make",
         "  ari make [--width N] [--height N] [--data-type 1|2|4] [--data-space 0|1] [--data-offset N]\n"
         "           [--camera TEXT] [--wb R,G,B] [--wb-applied] [--kelvin K] [--ei N] [--black N]\n"
         "           [--matrix 12 numbers] [--target-colorspace 0..3] [--sharpness N] [--squeeze F] [--flip N]\n"
         "           [--active X,Y,W,H] [--full X,Y,W,H] [--header-version N] [--content-version N]\n"
         "           [--scene " + makeSceneNames("|") + "] [--timecode hh:mm:ss:ff|hh:mm:ss;ff] [--fps F]\n"
         "           [--image LINEAR.exr] [--frames LIST] [-q] OUT.ari\n",
         "      writes a synthetic ARRIRAW file from a built-in scene or a scene-linear camera-native\n"
         "      OpenEXR image, or with OUT a frame pattern and --frames a sequence\n",
         false},
    };
    return synopses;
}

const CommandSynopsis* findSynopsis(const std::string& command)
{
    // The match is exact and case-sensitive; a word that matches no entry gives null.
    for (const CommandSynopsis& synopsis : commandSynopses())
        if (command == synopsis.name) return &synopsis;
    return nullptr;
}

std::string programUsage()
{
    std::string text = "usage: ari COMMAND [--plugin PATH] [options]\n";
    for (const CommandSynopsis& synopsis : commandSynopses()) text += synopsis.usage + synopsis.summary;
    // These forms have no entry in the table, so their lines are added by hand after the commands.
    text += "  ari --version\n"
            "      the versions of ari, the decoder, OpenImageIO and OpenEXR, and the CPU features in use\n"
            "  ari COMMAND --help\n"
            "      that command's options\n"
            "The plug-in is --plugin PATH, else $IOARI_PLUGIN, else io_ari.so beside ari.\n";
    return text;
}

std::string commandUsage(const std::string& command)
{
    // The lookup's result is used directly: `command` has to be a name from the table.
    return std::string("usage:\n") + findSynopsis(command)->usage + "Run 'ari " + command +
           " --help' for its options.\n";
}

} // namespace ari
