/*
 * Prints the reader's settings as one JSON object. The --set assignments are applied first and the
 * values then read back through the reader's attribute getters, so the output shows what the
 * reader holds, not an echo of the command line.
 */
#include "SettingsCommand.h"

#include <iostream>

#include "CommandLine.h"
#include "Json.h"
#include "KelFB/FrameBufferIO.h"
#include "PluginLoader.h"
#include "UsageError.h"

namespace ari {

int runSettings(const std::vector<std::string>& arguments)
{
    const boost::program_options::options_description noOptions;
    const CommandLine line(arguments, noOptions);
    if (!line.positional.empty()) throw UsageError("settings takes no file, got '" + line.positional.front() + "'");

    PluginLoader plugin(PluginLoader::locate(line.pluginPath));
    // Declared after the loader, so it is destroyed before it.
    const auto reader = plugin.create();
    applyAssignments(*reader, line.settings);

    JsonWriter json;
    json.beginObject();
    // The getter must match the attribute's kind, hence separate calls for strings, the double and
    // the ints.
    for (const char* name : {"debayer", "colorspace", "downScaleMode"}) json.key(name).value(reader->getStringAttribute(name));
    json.key("anamorphFactor").value(reader->getDoubleAttribute("anamorphFactor"));
    for (const char* name : {"sharpness", "proxyFactor", "iso", "enableColorimetricMode"})
        json.key(name).value(reader->getIntAttribute(name));
    json.endObject();
    // Through std::cout, like the plug-in's own lines, so nothing is reordered.
    std::cout << json.text() << std::endl;
    return 0;
}

} // namespace ari
