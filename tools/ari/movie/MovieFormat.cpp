/*
 * Answers what a movie output may be from fixed tables and lists. The two name tables are searched
 * in both directions, text to enum and enum to text, while switches pick a container's codecs and
 * a codec's facts. Both help texts are built from this same data, so a change to it shows up there
 * too. Text that matches nothing gives nullopt; functions that return references hand out
 * function-local statics.
 */
#include "movie/MovieFormat.h"

#include <array>
#include <charconv>
#include <utility>

#include "base/FileExtension.h"

namespace ari {
namespace {

// The order here is also the order of movieQualityChoices. A codec left out would get an empty
// name from movieCodecName and could not be chosen by name.
constexpr std::array<std::pair<MovieCodec, const char*>, 11> codecNames = {{
    {MovieCodec::ProresLt, "prores_lt"}, {MovieCodec::Prores, "prores"}, {MovieCodec::ProresHq, "prores_hq"},
    {MovieCodec::Prores4444, "prores_4444"}, {MovieCodec::DnxhrLb, "dnxhr_lb"}, {MovieCodec::DnxhrSq, "dnxhr_sq"},
    {MovieCodec::DnxhrHq, "dnxhr_hq"}, {MovieCodec::DnxhrHqx, "dnxhr_hqx"}, {MovieCodec::Dnxhr444, "dnxhr_444"},
    {MovieCodec::H264, "h264"}, {MovieCodec::H265, "h265"},
}};

// Lower case and without the dot, because movieContainerFromName compares exactly. The order is
// that of movieContainers and movieCodecChoices.
constexpr std::array<std::pair<MovieContainer, const char*>, 3> containerExtensions = {{
    {MovieContainer::Mov, "mov"}, {MovieContainer::Mxf, "mxf"}, {MovieContainer::Mp4, "mp4"},
}};

} // namespace

std::optional<MovieContainer> movieContainerFromName(const std::string& fileName)
{
    const std::string extension = fileExtension(fileName);
    for (const auto& [container, containerExtension] : containerExtensions)
        if (extension == containerExtension) return container;
    return std::nullopt;
}

const std::vector<MovieContainer>& movieContainers()
{
    static const std::vector<MovieContainer> containers = [] {
        std::vector<MovieContainer> all;
        for (const auto& [container, extension] : containerExtensions) all.push_back(container);
        return all;
    }();
    return containers;
}

const char* movieContainerExtension(MovieContainer container)
{
    for (const auto& [each, extension] : containerExtensions)
        if (each == container) return extension;
    return "";
}

std::string movieCodecChoices()
{
    std::string text;
    for (const auto& [container, extension] : containerExtensions) {
        text += std::string(text.empty() ? "" : "; ") + extension + ":";
        // The default is the front of its list, so it takes the space after the colon and the rest
        // take commas: "mov: prores_hq (default), prores_lt".
        for (const MovieCodec codec : movieCodecsOf(container))
            text += std::string(codec == defaultMovieCodec(container) ? " " : ", ") + movieCodecName(codec) +
                    (codec == defaultMovieCodec(container) ? " (default)" : "");
    }
    return text;
}

std::string movieQualityChoices()
{
    std::string text;
    for (const auto& [codec, name] : codecNames) {
        const MovieCodecFacts& facts = movieCodecFacts(codec);
        // Codecs whose profile fixes the rate drop out, which leaves "h264: 0 to 51 (default 18);
        // h265: 0 to 51 (default 20)".
        if (!facts.takesQuality) continue;
        text += std::string(text.empty() ? "" : "; ") + name + ": " + std::to_string(facts.qualityMin) + " to " +
                std::to_string(facts.qualityMax) + " (default " + std::to_string(facts.qualityDefault) + ")";
    }
    return text;
}

std::optional<MovieCodec> movieCodecNamed(const std::string& name)
{
    for (const auto& [codec, codecName] : codecNames)
        if (name == codecName) return codec;
    return std::nullopt;
}

const char* movieCodecName(MovieCodec codec)
{
    for (const auto& [each, codecName] : codecNames)
        if (each == codec) return codecName;
    return "";
}

// The list must not be empty, and moving another codec to its front changes the default.
MovieCodec defaultMovieCodec(MovieContainer container) { return movieCodecsOf(container).front(); }

// Every pair here encodes, muxes and reads back with FFmpeg 5.1; the ones left out do not: MP4
// has no code for ProRes or DNxHR, and FFmpeg's MXF muxer has none for H.265.
const std::vector<MovieCodec>& movieCodecsOf(MovieContainer container)
{
    using C = MovieCodec;
    static const std::vector<MovieCodec> mov = {C::ProresHq, C::ProresLt, C::Prores, C::Prores4444, C::DnxhrLb,
                                                C::DnxhrSq, C::DnxhrHq, C::DnxhrHqx, C::Dnxhr444, C::H264, C::H265};
    static const std::vector<MovieCodec> mxf = {C::DnxhrHqx, C::DnxhrLb, C::DnxhrSq, C::DnxhrHq, C::Dnxhr444,
                                                C::ProresLt, C::Prores, C::ProresHq, C::Prores4444, C::H264};
    static const std::vector<MovieCodec> mp4 = {C::H264, C::H265};
    switch (container) {
    case MovieContainer::Mov: return mov;
    case MovieContainer::Mxf: return mxf;
    case MovieContainer::Mp4: return mp4;
    }
    // Reached only by a value outside the enum, which gets the .mov list.
    return mov;
}

const MovieCodecFacts& movieCodecFacts(MovieCodec codec)
{
    // ProRes and DNxHR: the profile fixes the rate. H.264: CRF 18, visually lossless for dailies.
    // H.265 (coded at 10 bits): CRF 20, about the quality of H.264 at 18 in less space.
    static const MovieCodecFacts profileRate{false, 0, 0, 0, false};
    // In order: takes a quality, its lowest, highest and default value, takes a bit rate.
    static const MovieCodecFacts h264{true, 0, 51, 18, true};
    static const MovieCodecFacts h265{true, 0, 51, 20, true};
    switch (codec) {
    case MovieCodec::ProresLt:
    case MovieCodec::Prores:
    case MovieCodec::ProresHq:
    case MovieCodec::Prores4444:
    case MovieCodec::DnxhrLb:
    case MovieCodec::DnxhrSq:
    case MovieCodec::DnxhrHq:
    case MovieCodec::DnxhrHqx:
    case MovieCodec::Dnxhr444: return profileRate;
    case MovieCodec::H264: return h264;
    case MovieCodec::H265: return h265;
    }
    return profileRate;
}

std::optional<long long> parseBitrate(const std::string& text)
{
    long long number = 0;
    const char* const end = text.data() + text.size();
    // from_chars accepts no leading blank or plus sign and reports a number too large for long
    // long as an error, so these give nullopt. For "8000k" rest then points at the k.
    const auto [rest, error] = std::from_chars(text.data(), end, number);
    if (error != std::errc() || rest == text.data() || number <= 0) return std::nullopt;
    long long scale = 1;
    if (rest != end) {
        // At most one character may follow the digits: "8kb" fails here, and so does "1.5M", read
        // as 1 with ".5M" left over.
        if (rest + 1 != end) return std::nullopt;
        switch (*rest) {
        case 'k': scale = 1000; break;
        case 'M': scale = 1000 * 1000; break;
        case 'G': scale = 1000 * 1000 * 1000; break;
        default: return std::nullopt;
        }
    }
    constexpr long long lowest = 1000, highest = 10LL * 1000 * 1000 * 1000;
    // Compared by division before multiplying, so the product cannot overflow: with G the limit is
    // 10, which lets "10G" through and refuses "11G".
    if (number > highest / scale) return std::nullopt;
    const long long bitsPerSecond = number * scale;
    if (bitsPerSecond < lowest || bitsPerSecond > highest) return std::nullopt;
    return bitsPerSecond;
}

} // namespace ari
