/*
 * Turns the option text of a new reader into a StartupOptions and then into calls on the reader.
 * Parsing and applying are separate steps because ioMethod, ioSize and ioMaxAsync are needed to
 * construct the reader, before there is anything to apply the other options to. Parse errors end
 * here with printed lines and default values, while errors raised by the reader's setters go on to
 * the caller.
 */
#include "StartupOptions.h"

#include <iostream>
#include <vector>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/program_options.hpp>

#include "IOari.h"

namespace ioari {
namespace {

namespace po = boost::program_options;

// Every option is bound to a field of `values` with the field's value as default; notify()
// writes all of them at the very end of a successful parse.
po::options_description optionTable(StartupOptions& values)
{
    // The table keeps pointers into `values`, so that object must outlive it and stay in place
    // until notify() has run. The defaults are copied now, from the struct's initialisers, which
    // keeps them defined in one place.
    po::options_description table;
    table.add_options()
        ("debayer", po::value<std::string>(&values.debayer)->default_value(values.debayer), "Debayer mode")
        ("colorspace", po::value<std::string>(&values.colorspace)->default_value(values.colorspace),
         "Decode color space")
        ("downScaleMode", po::value<std::string>(&values.downScaleMode)->default_value(values.downScaleMode),
         "Down scale mode")
        ("anamorphFactor", po::value<float>(&values.anamorphFactor)->default_value(values.anamorphFactor),
         "Down scale anamorphic factor/squeeze")
        ("sharpness", po::value<int>(&values.sharpness)->default_value(values.sharpness), "Down scale sharpness")
        ("downfactor", po::value<float>(&values.downfactor)->default_value(values.downfactor),
         "*** DEPRECATED: Use 'downScaleMode'. ***")
        ("downsqueeze", po::value<float>(&values.downsqueeze)->default_value(values.downsqueeze),
         "*** DEPRECATED: Use 'anamorphFactor'. ***")
        ("downcrispness", po::value<int>(&values.downcrispness)->default_value(values.downcrispness),
         "*** DEPRECATED: 'sharpness'. ***")
        ("proxyfactor", po::value<int>(&values.proxyfactor)->default_value(values.proxyfactor), "")
        ("iso", po::value<int>(&values.iso)->default_value(values.iso), "ISO")
        ("threads", po::value<int>(&values.threads)->default_value(values.threads),
         "Specify the number of threads to use pre frame during decoding")
        ("enableColorimetricMode",
         po::value<int>(&values.enableColorimetricMode)->default_value(values.enableColorimetricMode),
         "Enable colorimetric reproduction of scene (true linear data).")
        ("ioMethod", po::value<int>(&values.ioMethod)->default_value(values.ioMethod), "")
        ("ioSize", po::value<int>(&values.ioSize)->default_value(values.ioSize), "")
        ("ioMaxAsync", po::value<int>(&values.ioMaxAsync)->default_value(values.ioMaxAsync), "");
    return table;
}

StartupOptions parse(const std::string& text)
{
    // Only the space separates; runs of spaces count as one, and a leading or trailing space
    // leaves an empty piece, which the parser takes as a stray (ignored) positional word.
    std::vector<std::string> pieces;
    boost::split(pieces, text, boost::is_any_of(" "), boost::token_compress_on);
    // The parser skips argv[0] as the program name; without this empty entry the first real option
    // would be lost.
    std::vector<const char*> argv{""};
    // These pointers refer to the strings in `pieces`, which must not change or go away before
    // parsing is done.
    for (const auto& piece : pieces) argv.push_back(piece.c_str());

    StartupOptions parsed;
    const auto table = optionTable(parsed);
    po::variables_map map;
    // Style 0 selects the library's default style, which also accepts unambiguous abbreviations:
    // "--thr 4" sets threads. Unknown options, malformed numbers and an option given twice throw.
    po::store(po::parse_command_line(static_cast<int>(argv.size()), argv.data(), table, 0), map);
    // store() only fills the map; this call is what writes the values, defaults included, into
    // `parsed`.
    po::notify(map);
    return parsed;
}

} // namespace

StartupOptions parseStartupOptions(const char* args)
{
    if (args == nullptr) return {};
    try {
        // parse() fills its own local struct, so a failure halfway leaves no partly read options
        // behind and the return at the end gives pure defaults.
        return parse(args);
    } catch (const std::exception& error) {
        std::cout << "ERROR: IOARI_ARGS: " << error.what() << std::endl;
        std::cout << "ERROR: IOARI_ARGS = \"" << args << "\"" << std::endl;
    } catch (...) {
        std::cout << "ERROR: bad IOARI_ARGS = \"" << args << "\"" << std::endl;
    }
    return {};
}

// Order matters here, since later calls can override earlier ones. With default options this still
// sets the debayer and the color space, because those two fields start non-empty. The three io
// options are not handled here; create() passes them to the constructor.
void applyStartupOptions(KelFB::IOari& reader, const StartupOptions& options)
{
    if (!options.debayer.empty()) reader.setStringAttribute("debayer", options.debayer);
    if (!options.colorspace.empty()) reader.setStringAttribute("colorspace", options.colorspace);
    if (options.threads != 0) reader.setThreads(options.threads);
    // The deprecated trio applies only as a whole; anamorphFactor and sharpness below win over it.
    if (options.downcrispness != 0 && options.downfactor != 0 && options.downsqueeze != 0) {
        reader.setDoubleAttribute("downsamplingFactor", static_cast<double>(options.downfactor));
        reader.setDoubleAttribute("downsamplingSqueeze", static_cast<double>(options.downsqueeze));
        reader.setIntAttribute("downsamplingCrispness", options.downcrispness);
    }
    if (!options.downScaleMode.empty()) reader.setStringAttribute("downScaleMode", options.downScaleMode);
    if (options.anamorphFactor != 0) reader.setDoubleAttribute("anamorphFactor", static_cast<double>(options.anamorphFactor));
    // Unlike the neighbouring tests this one asks for a positive value, so both the default -999
    // and an explicit 0 leave the reader's own sharpness alone.
    if (options.sharpness > 0) reader.setIntAttribute("sharpness", options.sharpness);
    if (options.proxyfactor != 0) reader.setIntAttribute("proxyFactor", options.proxyfactor);
    if (options.iso != 0) reader.setIntAttribute("iso", options.iso);
    if (options.enableColorimetricMode != 0)
        reader.setIntAttribute("enableColorimetricMode", options.enableColorimetricMode);
}

} // namespace ioari
