/*
 * Works out the path of the reader library without loading it. An explicit path or the environment
 * is taken as given; otherwise the path is built from the location of the running program or of a
 * loaded module.
 */
#include "readerhost/PluginPath.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "readerhost/ReaderPlugin.h"

namespace readerhost {
namespace {

std::optional<std::string> fromEnvironment()
{
    if (const char* path = std::getenv("IOARI_PLUGIN"); path && *path) return std::string(path);
    return std::nullopt;
}

} // namespace

std::string dlerrorText()
{
    // dlerror gives null when no error is pending, and a std::string must not be built from null.
    const char* text = dlerror();
    return text ? text : "unknown error";
}

std::string pluginBesideProgram(const std::string& explicitPath)
{
    if (!explicitPath.empty()) return explicitPath;
    if (auto path = fromEnvironment()) return *path;
    return besideProgramOrInstalled(pluginFileName, IOARI_PLUGIN_FROM_BIN);
}

std::string besideProgramOrInstalled(const std::string& fileName, const std::string& installedFolder)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw PluginError("cannot find this program's folder (/proc/self/exe): " + error.message());
    const auto beside = self.parent_path() / fileName;
    // With an error code, exists does not throw; a failed check counts as not there. The installed
    // path is returned without a check, so a missing file shows up when it is opened.
    if (std::filesystem::exists(beside, error)) return beside.string();
    return (self.parent_path() / installedFolder / fileName).lexically_normal().string();
}

std::string pluginBesideModule(const void* addressInModule, const std::string& moduleName)
{
    if (auto path = fromEnvironment()) return *path;
    Dl_info info{};
    if (dladdr(addressInModule, &info) == 0 || !info.dli_fname)
        throw PluginError("cannot find the folder of " + moduleName + ": " + dlerrorText());
    return (std::filesystem::path(info.dli_fname).parent_path() / pluginFileName).string();
}

} // namespace readerhost
