#pragma once
// ari's reader plug-in: readerhost's loader under the names ari's commands use. Messages call the
// library "the plug-in". The library stays loaded as long as the loader lives; readers must be
// gone before it.
#include <string>

#include "readerhost/PluginPath.h"
#include "readerhost/ReaderPlugin.h"

namespace ari {

using PluginError = readerhost::PluginError;

class PluginLoader : public readerhost::ReaderPlugin {
public:
    // `explicitPath` (from --plugin) wins, then $IOARI_PLUGIN, then io_ari.so beside this program.
    static std::string locate(const std::string& explicitPath) { return readerhost::pluginBesideProgram(explicitPath); }

    explicit PluginLoader(const std::string& path) : ReaderPlugin(path, "the plug-in") {}
};

} // namespace ari
