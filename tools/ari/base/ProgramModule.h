#pragma once
// ari's own modules (ari_oiio.so, ari_ocio.so, ari_ffmpeg.so, ari_imagefiles.so, ari_fonts.so): the
// libraries too slow to load for every run live beside the binary (build tree) or in lib/ari
// (install) and are loaded on first use.
#include <optional>
#include <stdexcept>
#include <string>

#include "base/ModuleInterfaces.h"

namespace ari {

// The functions a module loader found, or the reason it failed, kept for the life of the process
// so that a module is tried once. Meant as a function's static: `static const
// LoadedModule<Functions> module(load);`, which C++ initialises once, thread-safely.
template <class Functions>
class LoadedModule {
public:
    explicit LoadedModule(Functions (*load)())
    {
        try {
            functions_ = load();
        } catch (const std::exception& error) {
            loadError_ = error.what();
        }
    }
    // Throws std::runtime_error with the reason the load failed.
    const Functions& functions() const
    {
        if (!functions_) throw std::runtime_error(loadError_);
        return *functions_;
    }

private:
    std::optional<Functions> functions_;
    std::string loadError_;
};

// The module at $`module.environmentVariable` when set and not empty, else `module.fileName`
// beside this program or in the installed module folder, loaded for the life of the process.
// Returns its function `symbol`. Throws std::runtime_error naming the module (`module.what`) and
// its path when the module or the function is missing, or when the module reports an interface
// version other than `module.version` (or none, as a module older than the versions does).
void* moduleFunction(const ModuleInterface& module, const char* symbol);

// The same, as the function type the caller declares for it.
template <class Function>
Function moduleFunctionAs(const ModuleInterface& module, const char* symbol)
{
    return reinterpret_cast<Function>(moduleFunction(module, symbol));
}

// Calls a module function that reports a failure as text: `call(error, errorSize)` returns 0
// when it worked; else this throws std::runtime_error with the text.
template <class Call>
void callModule(Call&& call)
{
    char error[1024] = {};
    if (call(error, sizeof error) != 0) throw std::runtime_error(error);
}

// `relativePath` from this program's folder (found through /proc/self/exe).
std::string besideProgram(const std::string& relativePath);

} // namespace ari
