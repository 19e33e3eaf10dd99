#pragma once
// Loads io_ari.so, the one ARRIRAW reader of this system, and makes reader objects through its
// exported create/destroy, exactly as the host viewer does. The library is loaded once per process
// and stays loaded: readers may be destroyed at any time before the process ends.
#include <memory>
#include <string>

namespace KelFB {
class FrameBufferIO;
}

namespace arioiio {

struct ReaderDeleter {
    void (*destroy)(KelFB::FrameBufferIO*) = nullptr;
    void operator()(KelFB::FrameBufferIO* reader) const noexcept
    {
        if (destroy) destroy(reader);
    }
};
using Reader = std::unique_ptr<KelFB::FrameBufferIO, ReaderDeleter>;

// $IOARI_PLUGIN when set and not empty, else io_ari.so in the folder of this plug-in.
std::string readerLibraryPath();

// A new reader (IOARI_ARGS applies, as in every host). Throws std::runtime_error naming the
// library and the loader's message when io_ari.so cannot be loaded or lacks its entry points;
// whatever `create` throws passes through.
Reader createReader();

} // namespace arioiio
