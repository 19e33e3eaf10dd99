#include "ReaderLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>

namespace arioiio {
namespace {

struct LoadedLibrary {
    KelFB::FrameBufferIO* (*create)() = nullptr;
    void (*destroy)(KelFB::FrameBufferIO*) = nullptr;
};

std::string dlerrorText()
{
    const char* text = dlerror();
    return text ? text : "unknown error";
}

std::string thisPluginFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&readerLibraryPath), &info) == 0 || !info.dli_fname)
        throw std::runtime_error("cannot find the folder of ari.imageio.so: " + dlerrorText());
    return std::filesystem::path(info.dli_fname).parent_path().string();
}

// Never unloaded: a dlclose at process exit could run before OpenImageIO destroys its inputs.
LoadedLibrary load(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) throw std::runtime_error("cannot load the ARRIRAW reader " + path + ": " + dlerrorText());
    LoadedLibrary library;
    library.create = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle, "create"));
    library.destroy = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle, "destroy"));
    if (!library.create || !library.destroy) {
        dlclose(handle);
        throw std::runtime_error("the ARRIRAW reader " + path + " does not export create and destroy");
    }
    return library;
}

// A failed load is retried on the next open, so that fixing the path does not need a new process.
const LoadedLibrary& library()
{
    static std::mutex mutex;
    static LoadedLibrary loaded;
    std::lock_guard lock(mutex);
    if (!loaded.create) loaded = load(readerLibraryPath());
    return loaded;
}

} // namespace

std::string readerLibraryPath()
{
    if (const char* fromEnvironment = std::getenv("IOARI_PLUGIN"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return (std::filesystem::path(thisPluginFolder()) / "io_ari.so").string();
}

Reader createReader()
{
    const LoadedLibrary& loaded = library();
    Reader reader(loaded.create(), ReaderDeleter{loaded.destroy});
    if (!reader) throw std::runtime_error("the ARRIRAW reader's create returned no reader");
    return reader;
}

} // namespace arioiio
