#pragma once
// A reader that loads whole files through KelUtil::FileStream with a chosen I/O method.
#include <atomic>
#include <cstdint>

#include "KelFB/FrameBufferIO.h"

namespace KelFB {

class KEL_API StreamingFrameBufferIO : public FrameBufferIO {
public:
    // How files are loaded. KelUtil::FileStream's type is 0 for StandardIO and BufferedIO, else
    // the IOType minus one.
    enum IOType : int { StandardIO = 0, BufferedIO = 1, MemoryMappedIO = 2, AsyncIO = 3 };

    StreamingFrameBufferIO(std::string identifier, std::string sortKey, IOType ioMethod,
                           std::uint64_t ioSize, int ioMaxAsync);
    ~StreamingFrameBufferIO() override;

    IOType ioMethod() const noexcept { return ioMethod_.load(std::memory_order_relaxed); }
    std::uint64_t ioSize() const noexcept { return ioSize_.load(std::memory_order_relaxed); }
    int ioMaxAsync() const noexcept { return ioMaxAsync_.load(std::memory_order_relaxed); }

    // "ioMethod" and "ioMaxAsync" are answered here; other names go to FrameBufferIO.
    int getIntAttribute(const std::string& name) const override;
    void setIntAttribute(const std::string& name, int value) override;

private:
    std::atomic<IOType> ioMethod_;
    std::atomic<std::uint64_t> ioSize_;
    std::atomic<int> ioMaxAsync_;
};

} // namespace KelFB
