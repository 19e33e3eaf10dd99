#pragma once
// The OpenImageIO input for ARRIRAW files. `open` makes a reader through io_ari.so, applies the
// "ari:" hints and probes the file. A read of the whole image in the native sample type (read_image,
// or read_native_scanlines over every row and channel) decodes straight into the caller's buffer,
// mapped as three planes with a pixel step; any other read decodes the whole frame once into the
// reader's own planes, and every read after that copies rows out of them.
//
// Invariants: no exception leaves any member (OpenImageIO aborts on one), failures go through
// errorfmt; the cached decode runs at most once per open, under a mutex, and the frame it makes is
// only read afterwards, so reads from several threads are safe. A whole-image read keeps nothing.
#include <memory>
#include <mutex>
#include <string>

#include <OpenImageIO/imageio.h>

#include "KelFB/FrameBuffer.h"
#include "ReaderLibrary.h"


namespace arioiio {

class AriInput final : public OIIO::ImageInput {
public:
    AriInput() = default;
    ~AriInput() override;

    const char* format_name() const override { return "ari"; }
    int supports(OIIO::string_view feature) const override;
    bool valid_file(const std::string& filename) const override;
    bool open(const std::string& name, OIIO::ImageSpec& newspec) override;
    bool open(const std::string& name, OIIO::ImageSpec& newspec, const OIIO::ImageSpec& config) override;
    bool close() override;
    bool read_native_scanline(int subimage, int miplevel, int y, int z, void* data) override;
    bool read_native_scanlines(int subimage, int miplevel, int ybegin, int yend, int z, void* data) override;
    bool read_native_scanlines(int subimage, int miplevel, int ybegin, int yend, int z, int chbegin, int chend,
                               void* data) override;
    using OIIO::ImageInput::read_image;
    bool read_image(int subimage, int miplevel, int chbegin, int chend, OIIO::TypeDesc format, void* data,
                    OIIO::stride_t xstride, OIIO::stride_t ystride, OIIO::stride_t zstride,
                    OIIO::ProgressCallback progress_callback, void* progress_callback_data) override;

private:
    void openOrThrow(const std::string& name, const OIIO::ImageSpec& config);
    // The decoded frame; throws on a failed decode, or (with matchSpec) a frame of another size or
    // sample type than the ImageSpec.
    std::unique_ptr<KelFB::FrameBuffer> decodeFrame(bool matchSpec) const;
    KelFB::FrameBuffer::DataType frameType() const;
    // Throws unless `frame` has three 16-bit planes (and, with matchSpec, the ImageSpec's size and
    // the sample type frameType says).
    void checkFrame(const KelFB::FrameBuffer& frame, bool matchSpec) const;
    // Decodes on the first call; later calls return the same frame, or fail with the same message.
    const KelFB::FrameBuffer* decodedFrame();
    // Whether a read of every channel of every row into `data` with these byte strides can be
    // decoded straight into it: native samples, nothing cached, an aligned buffer and strides that
    // planes can describe.
    bool decodesInPlace(OIIO::TypeDesc format, const void* data, OIIO::stride_t xstride, OIIO::stride_t ystride) const;
    // The whole frame decoded into the caller's interleaved buffer; throws on a failed decode.
    void decodeInPlace(void* data, OIIO::stride_t xstride, OIIO::stride_t ystride) const;

    Reader reader_;
    std::string filename_;
    mutable std::mutex decodeMutex_;
    std::unique_ptr<KelFB::FrameBuffer> frame_;
    // 16-bit clip-scaled linear output goes out as half floats times this (scaledToScene); else 1.
    float sceneScale_ = 1.0f;
    std::string decodeError_;
};

} // namespace arioiio
