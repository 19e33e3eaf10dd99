#include "commands/SettingsCommand.h"

#include <iostream>

#include "base/Json.h"
#include "base/UsageError.h"
#include "commands/CommandLine.h"
#include "KelFB/FrameBufferIO.h"
#include "reader/PluginLoader.h"

namespace ari {

int runSettings(const std::vector<std::string>& arguments)
{
    bool list = false;
    boost::program_options::options_description options;
    addFlag(options, "list", list, "every setting, one line each: NAME (KIND): VALUES");
    const CommandLine line(arguments, options, "settings");
    if (!line.positional.empty()) throw UsageError("settings takes no file, got '" + line.positional.front() + "'");
    line.apply();

    PluginLoader plugin(PluginLoader::locate(line.pluginPath));
    const auto reader = plugin.create();
    if (list) {
        for (const std::string& choices : settingChoices(*reader)) std::cout << choices << "\n";
        std::cout.flush();
        return 0;
    }
    // Unchecked: this command shows how the reader itself treats every name and value. What
    // convert and info would refuse is noted on stderr.
    for (const SettingAssignment& assignment : line.settings)
        if (const auto refusal = assignmentRefusal(*reader, assignment))
            std::cerr << "ari: note: convert and info refuse " << *refusal << std::endl;
    applyAssignments(*reader, line.settings);

    JsonWriter json;
    json.beginObject();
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
