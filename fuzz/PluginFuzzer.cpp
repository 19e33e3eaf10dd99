// The reader exactly as a host drives it: the fuzzer's bytes written to a file, probed, then
// decoded, with the settings the header's reserved last byte asks for (FuzzSettings.h) and a
// small output cap so that runs stay fast. The only error a host may see is the IOException;
// anything else escaping is a fault, and so is a decoded frame that does not match its probe, or
// a decode that refuses what the probe sized.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "FuzzSettings.h"
#include "IOari.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "SettingNames.h"

namespace {

constexpr int outputCapMB = 16;

[[noreturn]] void fault(const std::string& what)
{
    std::fprintf(stderr, "plugin fuzzer: %s\n", what.c_str());
    std::abort();
}

// A new reader for each input, with one of the I/O methods (plain reads, buffered, memory map,
// asynchronous reads) picked by the input's length, so every method sees every kind of file.
std::unique_ptr<KelFB::IOari> makeReader(std::size_t size)
{
    using IO = KelFB::StreamingFrameBufferIO;
    static constexpr IO::IOType methods[4] = {IO::StandardIO, IO::BufferedIO, IO::MemoryMappedIO, IO::AsyncIO};
    static constexpr unsigned long ioSizes[4] = {1 << 16, 4096, 0, 4096};
    static constexpr int asyncCounts[4] = {1, 1, 1, 3};
    return std::make_unique<KelFB::IOari>(methods[size % 4], ioSizes[size % 4], asyncCounts[size % 4]);
}

const std::string& inputPath()
{
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && *dir ? dir : "/tmp") + "/ioari-fuzz-" + std::to_string(getpid()) + ".ari";
    }();
    return path;
}

void writeInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = open(inputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) fault("cannot write " + inputPath());
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) fault("cannot write " + inputPath());
        done += static_cast<std::size_t>(n);
    }
    close(fd);
}

void apply(KelFB::IOari& reader, const fuzz::FuzzSettings& s)
{
    reader.setThreads(s.threads);
    reader.setIntAttribute("sharpness", s.sharpness > 0 ? s.sharpness : -999);
    reader.setIntAttribute("iso", s.iso);
    if (const auto mode = ioari::downscaleModeName(s.downscaleMode)) reader.setStringAttribute("downScaleMode", *mode);
    reader.setIntAttribute("maxImageMB", outputCapMB);
    reader.setStringAttribute("debayer", *ioari::debayerName(s.debayerMode));
    reader.setStringAttribute("colorspace", *ioari::colorSpaceName(s.colorSpace));
    reader.setIntAttribute("proxyFactor", s.proxy ? 2 : -1);
    reader.setDoubleAttribute("anamorphFactor", s.anamorphFactor);
}

void checkDecodedFrame(const KelFB::FrameBuffer& fb, const KelFB::FBInfo& info, bool fast)
{
    if (fb.numPlanes() != 3) fault("decoded frame has " + std::to_string(fb.numPlanes()) + " planes");
    for (const KelFB::FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        if (plane->width() != fb.width() || plane->height() != fb.height() || !plane->pixels())
            fault("decoded planes differ in size or have no pixels");
    if (fast) return;  // the fast path delivers the full image area, not the probed size
    if (fb.width() != info.width || fb.height() != info.height || fb.dataType() != info.dataType)
        fault("decoded " + std::to_string(fb.width()) + " x " + std::to_string(fb.height()) + ", probed " +
              std::to_string(info.width) + " x " + std::to_string(info.height));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::cout.setstate(std::ios::badbit);  // the refusals' ERROR lines would drown the fuzzer's own output
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    writeInput(data, size);
    const auto owned = makeReader(size);
    KelFB::IOari& reader = *owned;
    const fuzz::FuzzSettings settings = fuzz::fuzzSettings(data, size);
    apply(reader, settings);
    KelFB::FBInfo info;
    try {
        reader.getImageInfo(inputPath(), info);
    } catch (const KelFB::IOException&) {
        info.width = info.height = -1;  // the decode must refuse too, or decode what the probe could not size
    }
    try {
        KelFB::FrameBuffer fb;
        reader.readImage(fb, inputPath(), {});
        if (info.width < 0 && settings.debayerMode <= 5) fault("the probe refused a file that the decode read");
        checkDecodedFrame(fb, info, settings.debayerMode > 5);
    } catch (const KelFB::IOException& refusal) {
        // What the probe sized, the decode delivers: a host allocates for the probe's answer.
        if (info.width >= 0 && settings.debayerMode <= 5)
            fault(std::string("the decode refused a file that the probe sized: ") + refusal.what());
    }
    // Removed after every input: libFuzzer's fork and job modes end their workers without exit
    // handlers, which left one file per worker behind.
    std::remove(inputPath().c_str());
    return 0;
}
