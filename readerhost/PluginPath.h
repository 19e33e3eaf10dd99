#pragma once
// Where a host finds io_ari.so: $IOARI_PLUGIN when set and not empty, else beside the host itself
// (the build tree, the OpenImageIO plug-in's folder) or in the installed plug-in folder.
#include <string>

namespace readerhost {

// The file name of the reader beside its host.
inline constexpr const char* pluginFileName = "io_ari.so";

// `explicitPath` when not empty (ari's --plugin), then $IOARI_PLUGIN, then io_ari.so as
// besideProgramOrInstalled finds it from the installed plug-in folder (lib/io_ari from bin/).
// Throws PluginError when the program's folder cannot be found.
std::string pluginBesideProgram(const std::string& explicitPath);

// `fileName` in the running program's folder when it is there (the build tree keeps everything
// in bin/), else in `installedFolder`, relative to the program's folder as an install lays it
// out; normalised. Throws PluginError when the program's folder cannot be found.
std::string besideProgramOrInstalled(const std::string& fileName, const std::string& installedFolder);

// $IOARI_PLUGIN, then io_ari.so in the folder of the loaded module that holds `addressInModule`
// (a plug-in of another program). `moduleName` names that module in the error when its folder
// cannot be found.
std::string pluginBesideModule(const void* addressInModule, const std::string& moduleName);

// dlerror()'s text, or "unknown error".
std::string dlerrorText();

} // namespace readerhost
