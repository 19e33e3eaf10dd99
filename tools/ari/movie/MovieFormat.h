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
const std::vector<MovieContainer>& movieContainers();  // in the order help and manual list them
const char* movieContainerExtension(MovieContainer container);  // "mov"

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
    bool takesBitrate;       // The lists `ari convert --help` and ari.1 give: each container's codecs, the default first,
// "mov: prores_hq (default), prores_lt, ...; mxf: ...; mp4: h264 (default), h265"; and the
// --quality range and default of each codec that takes one, "h264: 0 to 51 (default 18); ...".
std::string movieCodecChoices();
std::string movieQualityChoices();

// --bitrate: a target rate in bits per second
};
const MovieCodecFacts& movieCodecFacts(MovieCodec codec);

// The lists `ari convert --help` and ari.1 give: each container's codecs, the default first,
// "mov: prores_hq (default), prores_lt, ...; mxf: ...; mp4: h264 (default), h265"; and the
// --quality range and default of each codec that takes one, "h264: 0 to 51 (default 18); ...".
std::string movieCodecChoices();
std::string movieQualityChoices();

// --bitrate: bits per second as a whole number with an optional k, M or G (1000s): "8000k",
// "20M". Nothing for anything else, or outside 1k..10G.
std::optional<long long> parseBitrate(const std::string& text);

} // namespace ari
