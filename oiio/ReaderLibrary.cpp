#include "ReaderLibrary.h"

#include <mutex>

#include "readerhost/PluginPath.h"

namespace arioiio {
namespace {

// Never unloaded (the loader is never deleted): a dlclose at process exit could run before
// OpenImageIO destroys its inputs. A failed load is retried on the next open, so that fixing the
// path does not need a new process.
const readerhost::ReaderPlugin& library()
{
    static std::mutex mutex;
    static const readerhost::ReaderPlugin* loaded = nullptr;
    std::lock_guard lock(mutex);
    if (!loaded) loaded = new readerhost::ReaderPlugin(readerLibraryPath(), "the ARRIRAW reader");
    return *loaded;
}

} // namespace

std::string readerLibraryPath()
{
    return readerhost::pluginBesideModule(reinterpret_cast<const void*>(&readerLibraryPath), "ari.imageio.so");
}

Reader createReader() { return library().create(); }

} // namespace arioiio
