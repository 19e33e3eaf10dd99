#pragma once
// The decoder: parse a header, take settings, report the final size, render a frame.
#include <cstdint>

#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"
#include "ArriRaw/RgbImageData.h"

namespace ArriRaw {

class RawImageMetadata;

class ARRIRAW_API ArriRawDecoder {
public:
    ArriRawDecoder() noexcept;
    virtual ~ArriRawDecoder();
    ArriRawDecoder(const ArriRawDecoder&) = delete;
    ArriRawDecoder& operator=(const ArriRawDecoder&) = delete;

    ErrorValue setRenderMode(RenderMode mode) noexcept;
    // Threads a render may use; <= 0 means every hardware thread.
    ErrorValue setNumCpus(int cpus) noexcept;
    int getNumCpus() const noexcept;

    // Takes the settings for the following renders. They must come from setFromFileHeader.
    // Settings whose frame read() could not render (a scale from the active area outside
    // 1/16..8, say) are refused here with the message read() would give; a refused call leaves
    // the decoder as it was.
    ErrorValue setup(const ArriRawDecoderSettings& settings) noexcept;
    ErrorValue getSetup(ArriRawDecoderSettings& settings) const noexcept;

    // The size read() renders for a file of width x height stored pixels under the current
    // settings. Always writes both outputs (0 x 0 with an error).
    ErrorValue getFinalDimensions(int width, int height, int& outWidth, int& outHeight) const noexcept;

protected:
    ArriRawDecoderSettings settings_;
    bool isSetUp_ = false;
    int numCpus_ = 0;
    RenderMode renderMode_ = RENDER_CPU;
};

class ARRIRAW_API ArriRawImageDecoder : public ArriRawDecoder {
public:
    ArriRawImageDecoder() noexcept;
    ~ArriRawImageDecoder() override;

    // Validates the file's header and copies it into `metadata`. `bytes` is the whole file.
    ErrorValue read(RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept;

    // How much of a file the reads look at, from its first `size` bytes: the end of the image data
    // (a packed stream rounded up to its 32-bit words) when they hold a valid header, but never
    // less than `size` itself. The reads give the same answers on that prefix as on the whole file, so a caller
    // need load no more; a file of junk costs its header.
    static std::uint64_t fileExtent(const void* head, unsigned long size) noexcept;

    // Renders the frame of the file `bytes` into the mapped planes, whose size must be the final
    // dimensions. The file is validated again: nothing outside [bytes, bytes + size) is read.
    ErrorValue read(RgbImageDataTpl<unsigned short>& image, const void* bytes, unsigned long size) noexcept;
    ErrorValue read(RgbImageDataTpl<half>& image, const void* bytes, unsigned long size) noexcept;
};

} // namespace ArriRaw
