#pragma once
// What each of our movie codecs is in FFmpeg: the encoder, the pixel format it is fed, its
// profile, and the options of a movie's settings (profile, constant rate factor, bit rate).
extern "C" {
#include <libavutil/pixfmt.h>
}

#include "movie/MovieWriterEntry.h"

struct AVCodecContext;
struct AVDictionary;

namespace ari {

struct FfmpegCodecChoice {
    const char* encoder;      // avcodec_find_encoder_by_name
    AVPixelFormat pixelFormat;
    int profile;              // AVCodecContext::profile; the MXF muxer reads it from the stream
    const char* profileName;  // the encoder's own "profile" option; null for none
};

const FfmpegCodecChoice& ffmpegCodecChoice(MovieCodec codec);

// Throws std::runtime_error for a pair the container does not hold, a size or rate out of range,
// or a quality or bit rate the codec does not take.
void checkMovieSettings(const MovieSettings& settings);

// Sets the rate settings on `codec` (bit rate) and in the encoder's `options` (profile, CRF),
// which stay the caller's to free, also when this throws (an option FFmpeg cannot store).
void setFfmpegCodecOptions(const MovieSettings& settings, AVCodecContext* codec, AVDictionary** options);

} // namespace ari
