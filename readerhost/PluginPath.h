#pragma once
// Where a host finds io_ari.so: $IOARI_PLUGIN when set and not empty, else beside the host itself.
#include <string>

namespace readerhost {

// The file name of the reader beside its host.
inline constexpr const char* pluginFileName = "io_ari.so";

// `explicitPath` when not empty (ari's --plugin), then $IOARI_PLUGIN, then io_ari.so in the
// folder of the running program. Throws PluginError when that folder cannot be found.
std::string pluginBesideProgram(const std::string& explicitPath);

// $IOARI_PLUGIN, then io_ari.so in the folder of the loaded module that holds `addressInModule`
// (a plug-in of another program). `moduleName` names that module in the error when its folder
// cannot be found.
std::string pluginBesideModule(const void* addressInModule, const std::string& moduleName);

// dlerror()'s text, or "unknown error".
std::string dlerrorText();

} // namespace readerhost
