#pragma once
// Loads io_ari.so with dlopen exactly as the host viewer does and makes readers through its
// exported create/destroy. Both hosts of this system (`ari` and the OpenImageIO plug-in) load the
// reader through this class; each says in its messages what the library is to its users.
#include <memory>
#include <stdexcept>
#include <string>

namespace KelFB {
class FrameBufferIO;
}

namespace readerhost {

// Thrown when the plug-in cannot be found, loaded, lacks its entry points or makes no reader.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReaderPlugin {
public:
    // `label` names the library in messages, e.g. "the plug-in": "cannot load the plug-in PATH: why".
    ReaderPlugin(const std::string& path, const std::string& label);
    // Unloads the library: every reader it made must be gone before.
    ~ReaderPlugin();
    ReaderPlugin(const ReaderPlugin&) = delete;
    ReaderPlugin& operator=(const ReaderPlugin&) = delete;

    struct Destroyer {
        void (*destroy)(KelFB::FrameBufferIO*) = nullptr;
        void operator()(KelFB::FrameBufferIO* reader) const noexcept { destroy(reader); }
    };
    using Reader = std::unique_ptr<KelFB::FrameBufferIO, Destroyer>;

    // A new reader; IOARI_ARGS applies, as in every host. Whatever `create` throws passes through.
    Reader create() const;

private:
    std::string label_;
    void* handle_ = nullptr;
    KelFB::FrameBufferIO* (*create_)() = nullptr;
    void (*destroy_)(KelFB::FrameBufferIO*) = nullptr;
};

} // namespace readerhost
