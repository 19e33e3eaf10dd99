#pragma once
// The decoder's settings, threads and final size, shared by every decoder; the one that parses
// headers and renders frames, ArriRawImageDecoder, has a header of its own, included at the end so
// that including this one still gives the whole decoder.
#include "ArriRaw/ArriRawDecoderSettings.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"

namespace ArriRaw {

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

} // namespace ArriRaw

#include "ArriRaw/ArriRawImageDecoder.h"
