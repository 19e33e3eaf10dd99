/*
 * Finds and opens ari's optional modules at run time. moduleFunction takes the path from the
 * environment or the default places, loads the library and returns one function as an untyped
 * pointer, which the caller must cast to its exact type.
 */
#include "ProgramModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "PluginPath.h"

namespace ari {

std::string besideProgram(const std::string& relativePath)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // Normalising is textual: "../lib/x.so" from /opt/bin becomes /opt/lib/x.so.
    return (self.parent_path() / relativePath).lexically_normal().string();
}

void* moduleFunction(const std::string& what, const char* environmentVariable, const std::string& fileName,
                     const char* symbol)
{
    const char* fromEnvironment = std::getenv(environmentVariable);
    const std::string path = fromEnvironment && *fromEnvironment
        ? fromEnvironment
        : readerhost::besideProgramOrInstalled(fileName, ARI_MODULES_FROM_BIN);
    // RTLD_NOW makes unresolved symbols fail here, where they can be reported, and not at a later
    // call.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load " + what + " " + path + ": " + dlerror());
    void* function = dlsym(handle, symbol);
    if (!function) throw std::runtime_error(what + " " + path + " lacks " + symbol);
    return function;  // the module stays loaded for the life of the process
}

} // namespace ari
