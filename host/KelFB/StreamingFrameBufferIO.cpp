#include "KelFB/StreamingFrameBufferIO.h"

#include <algorithm>
#include <utility>

namespace KelFB {

StreamingFrameBufferIO::StreamingFrameBufferIO(std::string identifier, std::string sortKey, IOType ioMethod,
                                               std::uint64_t ioSize, int ioMaxAsync)
    : FrameBufferIO(std::move(identifier), std::move(sortKey)),
      ioMethod_(ioMethod),
      ioSize_(ioSize),
      ioMaxAsync_(ioMaxAsync)
{
}

StreamingFrameBufferIO::~StreamingFrameBufferIO() = default;

int StreamingFrameBufferIO::getIntAttribute(const std::string& name) const
{
    if (name == "ioMethod") return static_cast<int>(ioMethod());
    if (name == "ioMaxAsync") return ioMaxAsync();
    return FrameBufferIO::getIntAttribute(name);
}

void StreamingFrameBufferIO::setIntAttribute(const std::string& name, int value)
{
    if (name == "ioMethod") {
        // Only the four named methods can be chosen by name; the stream would take anything
        // else as buffered reads anyway.
        const int method = std::clamp(value, static_cast<int>(StandardIO), static_cast<int>(AsyncIO));
        ioMethod_.store(static_cast<IOType>(method), std::memory_order_relaxed);
    } else if (name == "ioMaxAsync") {
        ioMaxAsync_.store(value, std::memory_order_relaxed);  // FileStream clamps it when it loads
    } else {
        FrameBufferIO::setIntAttribute(name, value);
    }
}

} // namespace KelFB
