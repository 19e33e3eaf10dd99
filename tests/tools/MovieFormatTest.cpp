// The movie containers and codecs as `ari convert` names them, and --bitrate's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "movie/MovieFormat.h"

namespace {

using ari::MovieCodec;
using ari::MovieContainer;

// Pins the lookups that turn command-line text into an optional value, where text that doesn't
// match must give nullopt and not a nearest guess.
TEST(MovieFormat, ContainersComeFromTheExtensionInAnyCase)
{
    EXPECT_EQ(ari::movieContainerFromName("A001C003.mov"), MovieContainer::Mov);
    EXPECT_EQ(ari::movieContainerFromName("/out/dailies.MXF"), MovieContainer::Mxf);
    EXPECT_EQ(ari::movieContainerFromName("a.b/review.Mp4"), MovieContainer::Mp4);
    // Only the last extension of the last path component counts: "mov" has no dot, "dir.mov/file"
    // has it in the folder, and "clip.mov.tmp" ends in .tmp.
    for (const char* other : {"frame.exr", "mov", "dir.mov/file", "clip.mov.tmp", ""})
        EXPECT_EQ(ari::movieContainerFromName(other), std::nullopt) << other;
}

TEST(MovieFormat, EveryCodecNameRoundTripsAndEachDefaultIsHeldFirst)
{
    for (const MovieContainer container : {MovieContainer::Mov, MovieContainer::Mxf, MovieContainer::Mp4}) {
        const auto& codecs = ari::movieCodecsOf(container);
        EXPECT_EQ(codecs.front(), ari::defaultMovieCodec(container));
        // Two codecs sharing a name would fail here, since a name gives back only one codec.
        for (const MovieCodec codec : codecs) EXPECT_EQ(ari::movieCodecNamed(ari::movieCodecName(codec)), codec);
    }
    EXPECT_EQ(ari::defaultMovieCodec(MovieContainer::Mov), MovieCodec::ProresHq);
    EXPECT_EQ(ari::defaultMovieCodec(MovieContainer::Mxf), MovieCodec::DnxhrHqx);
    EXPECT_EQ(ari::defaultMovieCodec(MovieContainer::Mp4), MovieCodec::H264);
    // Adding or removing a Mov codec means changing this count.
    EXPECT_EQ(ari::movieCodecsOf(MovieContainer::Mov).size(), 11u);
    EXPECT_EQ(ari::movieCodecNamed("ProRes_HQ"), std::nullopt);
    // prores_ks is an FFmpeg encoder's name, which the lookup doesn't accept.
    EXPECT_EQ(ari::movieCodecNamed("prores_ks"), std::nullopt);
    EXPECT_EQ(ari::movieCodecFacts(MovieCodec::H264).qualityDefault, 18);
    EXPECT_FALSE(ari::movieCodecFacts(MovieCodec::ProresHq).takesQuality);
    EXPECT_FALSE(ari::movieCodecFacts(MovieCodec::DnxhrHqx).takesBitrate);
}

TEST(MovieFormat, BitratesAreWholeNumbersWithAnSiSuffixFrom1kTo10G)
{
    // Suffixes are decimal, so 8000k is 8000 * 1000 = 8000000. Both limits are inclusive: 1000 and
    // 10G pass, 999 and 11G don't. 9223372036854775807 just fits a signed 64-bit integer, so it is
    // the k that would overflow; the twenty nines overflow before any suffix.
    const std::pair<const char*, std::optional<long long>> cases[] = {
        {"8000k", 8000000}, {"20M", 20000000}, {"1G", 1000000000}, {"10G", 10000000000LL}, {"1000", 1000},
        {"1k", 1000}, {"999", std::nullopt}, {"11G", std::nullopt}, {"0", std::nullopt}, {"-5M", std::nullopt},
        {"20m", std::nullopt}, {"20MB", std::nullopt}, {"2.5M", std::nullopt}, {"M", std::nullopt}, {"", std::nullopt},
        {" 20M", std::nullopt}, {"9223372036854775807k", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ari::parseBitrate(text), expected) << text;
}

} // namespace
