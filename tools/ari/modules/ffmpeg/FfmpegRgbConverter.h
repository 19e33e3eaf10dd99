#pragma once
// Interleaved 16-bit RGB (full range, native byte order) to a codec's Y'CbCr through libswscale:
// the BT.709 or BT.2020 matrix at limited range, with accurate rounding and chroma filtered from
// every pixel, sliced over the given number of threads.
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "movie/MovieWriterEntry.h"

struct AVFrame;
struct SwsContext;

namespace ari {

class FfmpegRgbConverter {
public:
    // Throws std::runtime_error when libswscale refuses the conversion.
    FfmpegRgbConverter(int width, int height, AVPixelFormat target, VideoMatrix matrix, int threads);
    ~FfmpegRgbConverter();
    FfmpegRgbConverter(const FfmpegRgbConverter&) = delete;
    FfmpegRgbConverter& operator=(const FfmpegRgbConverter&) = delete;

    // `rgb` holds width * height * 3 codes; `converted` has its buffers (av_frame_get_buffer).
    void convert(const std::uint16_t* rgb, AVFrame* converted);

private:
    int width_, height_;
    SwsContext* context_ = nullptr;
    AVFrame* source_ = nullptr;
};

} // namespace ari
