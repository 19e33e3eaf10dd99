#pragma once
// The movie outputs of `ari convert`: the container picked by the output name's extension, the
// codecs each one holds and what each codec takes (a quality, a bit rate). No FFmpeg here: the
// command line is checked without loading the movie writer.
#include <optional>
#include <string>
#include <vector>

namespace ari {

enum class MovieContainer { Mov, Mxf, Mp4 };

enum class MovieCodec {
    ProresLt, Prores, ProresHq, Prores4444,
    DnxhrLb, DnxhrSq, DnxhrHq, DnxhrHqx, Dnxhr444,
    H264, H265,
};

// ".mov", ".mxf", ".mp4" in any letter case; nothing for any other name.
std::optional<MovieContainer> movieContainerFromName(const std::string& fileName);

// --codec names: "prores_lt", "prores", "prores_hq", "prores_4444", "dnxhr_lb", "dnxhr_sq",
// "dnxhr_hq", "dnxhr_hqx", "dnxhr_444", "h264", "h265".
std::optional<MovieCodec> movieCodecNamed(const std::string& name);
const char* movieCodecName(MovieCodec codec);
// ProRes 422 HQ for .mov, DNxHR HQX for .mxf, H.264 for .mp4.
MovieCodec defaultMovieCodec(MovieContainer container);
// The codecs a container holds, the default first.
const std::vector<MovieCodec>& movieCodecsOf(MovieContainer container);

// What --quality and --bitrate may be (the coded bit depth and chroma are FfmpegCodecChoice's).
struct MovieCodecFacts {
    bool takesQuality;       // --quality: a constant rate factor
    int qualityMin, qualityMax, qualityDefault;  // when takesQuality
    bool takesBitrate;       // --bitrate: a target rate in bits per second
};
const MovieCodecFacts& movieCodecFacts(MovieCodec codec);

// --bitrate: bits per second as a whole number with an optional k, M or G (1000s): "8000k",
// "20M". Nothing for anything else, or outside 1k..10G.
std::optional<long long> parseBitrate(const std::string& text);

} // namespace ari
