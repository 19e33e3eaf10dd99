/*
 * Picks a path for the reader plug-in, opens it with dlopen and hands out readers made by its
 * exported create function. The constructor throws unless the library loads and both functions
 * resolve, so create() calls them unchecked. Readers carry the plug-in's own destroy function, so
 * they are freed by the library that made them.
 */
#include "PluginLoader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace ari {
namespace {

std::string besideThisProgram()
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw PluginError("cannot find this program's folder (/proc/self/exe): " + error.message());
    return (self.parent_path() / "io_ari.so").string();
}

std::string dlerrorText()
{
    // dlerror() clears the pending message as it returns it, so one call must serve both the test
    // and the result.
    const char* text = dlerror();
    return text ? text : "unknown error";
}

} // namespace

std::string PluginLoader::locate(const std::string& explicitPath)
{
    if (!explicitPath.empty()) return explicitPath;
    // A variable set to an empty string counts as unset.
    if (const char* fromEnvironment = std::getenv("IOARI_PLUGIN"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return besideThisProgram();
}

PluginLoader::PluginLoader(const std::string& path)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw PluginError("cannot load the plug-in " + path + ": " + dlerrorText());
    create_ = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle_, "create"));
    destroy_ = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle_, "destroy"));
    if (!create_ || !destroy_) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle_);
        throw PluginError("the plug-in " + path + " does not export create and destroy");
    }
}

PluginLoader::~PluginLoader() { dlclose(handle_); }

PluginLoader::Reader PluginLoader::create() const { return Reader(create_(), Destroyer{destroy_}); }

} // namespace ari
