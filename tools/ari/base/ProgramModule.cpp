#include "base/ProgramModule.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "readerhost/PluginPath.h"

namespace ari {

std::string besideProgram(const std::string& relativePath)
{
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    return (self.parent_path() / relativePath).lexically_normal().string();
}

namespace {

// Why a module of another interface version is refused, and what to do about it.
std::string versionMismatch(const ModuleInterface& module, const std::string& path, const std::string& found,
                            const char* namedBy)
{
    return module.what + std::string(" ") + path + " " + found + ", this ari needs interface version " +
           std::to_string(module.version) + ": it belongs to another build of ari" +
           (namedBy ? std::string(" (") + namedBy + " names it)" : std::string(" (reinstall ari)"));
}

// The variable, set and not empty, that names the module's file: its own, else its former name;
// null for none.
const char* namingVariable(const ModuleInterface& module)
{
    for (const char* variable : {module.environmentVariable, module.formerVariable}) {
        const char* value = variable ? std::getenv(variable) : nullptr;
        if (value && *value) return variable;
    }
    return nullptr;
}

} // namespace

void* moduleFunction(const ModuleInterface& module, const char* symbol)
{
    const char* namedBy = namingVariable(module);
    const std::string path =
        namedBy ? std::getenv(namedBy) : readerhost::besideProgramOrInstalled(module.fileName, ARI_MODULES_FROM_BIN);
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error(std::string("cannot load ") + module.what + " " + path + ": " + dlerror());
    // Nothing else of the module is looked at before its version is known to be ours.
    const auto reportVersion = reinterpret_cast<ModuleInterfaceFunction>(dlsym(handle, moduleInterfaceSymbol));
    if (!reportVersion) throw std::runtime_error(versionMismatch(module, path, "reports no interface version", namedBy));
    if (const int version = reportVersion(); version != module.version)
        throw std::runtime_error(
            versionMismatch(module, path, "has interface version " + std::to_string(version), namedBy));
    void* function = dlsym(handle, symbol);
    if (!function) throw std::runtime_error(module.what + std::string(" ") + path + " lacks " + symbol);
    return function;  // the module stays loaded for the life of the process
}

} // namespace ari
