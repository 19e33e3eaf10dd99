// The plug-in's two entry points, the only symbols io_ari.so exports.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "IOari.h"
#include "StartupOptions.h"

#define IOARI_EXPORT extern "C" __attribute__((visibility("default")))

// A new reader, configured from IOARI_ARGS. The host owns it and gives it back to destroy().
IOARI_EXPORT KelFB::FrameBufferIO* create()
{
    const ioari::StartupOptions options = ioari::parseStartupOptions(std::getenv("IOARI_ARGS"));
    // ioSize is an int option; a negative value wraps as a 64-bit number (-1 is the largest size).
    const auto ioSize = static_cast<std::uint64_t>(static_cast<std::int64_t>(options.ioSize));
    auto reader = std::make_unique<KelFB::IOari>(static_cast<KelFB::StreamingFrameBufferIO::IOType>(options.ioMethod),
                                                 static_cast<unsigned long>(ioSize), options.ioMaxAsync);
    ioari::applyStartupOptions(*reader, options);
    return reader.release();
}

IOARI_EXPORT void destroy(KelFB::FrameBufferIO* reader) { delete reader; }
