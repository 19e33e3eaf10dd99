#pragma once
// Loads io_ari.so with dlopen exactly as a host viewer does and makes readers through its
// exported create/destroy. The library stays loaded as long as the loader lives; readers must
// be gone before it.
#include <memory>
#include <stdexcept>
#include <string>

namespace KelFB {
class FrameBufferIO;
}

namespace ari {

// Thrown when the plug-in cannot be found, loaded or lacks its entry points.
class PluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PluginLoader {
public:
    // `explicitPath` (from --plugin) wins, then $IOARI_PLUGIN, then io_ari.so beside this program.
    static std::string locate(const std::string& explicitPath);

    explicit PluginLoader(const std::string& path);
    ~PluginLoader();
    PluginLoader(const PluginLoader&) = delete;
    PluginLoader& operator=(const PluginLoader&) = delete;

    struct Destroyer {
        void (*destroy)(KelFB::FrameBufferIO*) = nullptr;
        void operator()(KelFB::FrameBufferIO* reader) const noexcept { destroy(reader); }
    };
    using Reader = std::unique_ptr<KelFB::FrameBufferIO, Destroyer>;

    // A new reader; IOARI_ARGS applies.
    Reader create() const;

private:
    void* handle_ = nullptr;
    KelFB::FrameBufferIO* (*create_)() = nullptr;
    void (*destroy_)(KelFB::FrameBufferIO*) = nullptr;
};

} // namespace ari
