/*
 * Opens the reader library, looks up its two entry points and hands out readers that carry the
 * library's own destroy as their deleter.
 */
#include "readerhost/ReaderPlugin.h"

#include <dlfcn.h>

#include "readerhost/PluginPath.h"

namespace readerhost {

ReaderPlugin::ReaderPlugin(const std::string& path, const std::string& label) : label_(label)
{
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw PluginError("cannot load " + label + " " + path + ": " + dlerrorText());
    create_ = reinterpret_cast<KelFB::FrameBufferIO* (*)()>(dlsym(handle_, "create"));
    destroy_ = reinterpret_cast<void (*)(KelFB::FrameBufferIO*)>(dlsym(handle_, "destroy"));
    if (!create_ || !destroy_) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        dlclose(handle_);
        throw PluginError(label + " " + path + " does not export create and destroy");
    }
}

ReaderPlugin::~ReaderPlugin() { dlclose(handle_); }

ReaderPlugin::Reader ReaderPlugin::create() const
{
    Reader reader(create_(), Destroyer{destroy_});
    // unique_ptr does not call its deleter on null, so throwing here is harmless.
    if (!reader) throw PluginError(label_ + "'s create returned no reader");
    return reader;
}

} // namespace readerhost
