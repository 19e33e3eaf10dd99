#pragma once
// Encodes a movie through FFmpeg's libraries (libavcodec, libavformat, libswscale) into a file
// the caller has opened: one frame of interleaved 16-bit RGB after another, converted to the
// codec's Y'CbCr with the BT.709 or BT.2020 matrix at limited range, coded and muxed with the
// frame rate, start time code and colour tags given. FFmpeg lives in the module
// ari_ffmpeg.so beside ari, loaded on first use (FfmpegModule.cpp), so that runs
// without a movie output never load it.
#include <cstdint>
#include <span>
#include <string>

#include "movie/MovieFormat.h"

namespace ari {

// Colour tags as the containers code them (ITU-T H.273): what the pixels are, never more.
enum class VideoPrimaries { Unspecified, Bt709, Bt2020, DciP3, DisplayP3 };
enum class VideoTransfer { Unspecified, Bt709, Bt2020Ten };
enum class VideoMatrix { Bt709, Bt2020NonConstant };  // also the one the RGB is converted with

struct MovieColorTags {
    VideoPrimaries primaries = VideoPrimaries::Unspecified;
    VideoTransfer transfer = VideoTransfer::Unspecified;
    VideoMatrix matrix = VideoMatrix::Bt709;
};

struct MovieSettings {
    MovieContainer container = MovieContainer::Mov;
    MovieCodec codec = MovieCodec::ProresHq;
    int width = 0, height = 0;
    int rateNumerator = 24, rateDenominator = 1;  // 23.976 is 24000/1001
    int quality = -1;           // when the codec takes one (movieCodecFacts); -1: its default
    long long bitrate = 0;      // bits per second, when the codec takes one; 0: quality rules
    std::string timeCode;       // the first frame's "hh:mm:ss:ff" ("hh:mm:ss;ff" drop frame); empty: none
    MovieColorTags color;
    std::string title;          // the container's title (the clip name); may be empty
    int threads = 0;            // for the conversion and the encoder; 0: every hardware thread
};

class MovieEncoder {
public:
    // Opens the encoder and writes the container's header to `fd`, which is open for reading and
    // writing, seekable, at offset 0, and stays the caller's (never closed here). Every write is
    // checked. Throws std::runtime_error with the reason for settings it refuses (an odd size for
    // 4:2:0, a codec the container cannot hold), FFmpeg's own where FFmpeg refuses them.
    MovieEncoder(const MovieSettings& settings, int fd);
    // Frees the encoder; a movie not finished is left incomplete in the file, for the caller to
    // remove.
    ~MovieEncoder();
    MovieEncoder(const MovieEncoder&) = delete;
    MovieEncoder& operator=(const MovieEncoder&) = delete;

    // One frame: width * height * 3 codes, R G B, 0..65535 full range, top row first. Throws
    // std::runtime_error for a wrong size or an encoder or write failure.
    void write(std::span<const std::uint16_t> rgb);
    // Flushes the encoder and writes the trailer; the movie in `fd` is complete when this
    // returns. Throws as write.
    void finish();
    long framesWritten() const { return frames_; }

private:
    void* handle_ = nullptr;  // the module's encoder
    long frames_ = 0;
};

} // namespace ari
