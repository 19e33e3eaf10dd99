/*
 * Maps a movie codec to FFmpeg's encoder, pixel format and profile, and turns movie settings into
 * checks and encoder options. The table in ffmpegCodecChoice serves both: the size check reads the
 * chroma subsampling from its pixel format, and setFfmpegCodecOptions takes the profile name from
 * it. checkMovieSettings has to come before setFfmpegCodecOptions, which does not test ranges
 * itself. In the settings a negative quality and a bit rate of 0 mean that none was given.
 */
#include "FfmpegCodecChoice.h"

#include <algorithm>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/dict.h>
#include <libavutil/pixdesc.h>
}

#include "FfmpegLog.h"

namespace ari {

// The entries are function statics, so the returned reference stays valid and a caller may keep
// it.
const FfmpegCodecChoice& ffmpegCodecChoice(MovieCodec codec)
{
    // prores_ks sets the QuickTime tag ('apco'...'ap4h') from its profile; DNxHR's 8-bit profiles
    // take 4:2:2 at 8 bits, HQX 10 bits; H.265 is fed 10 bits, as a log picture graded from it
    // bands at 8.
    static const FfmpegCodecChoice proresLt{"prores_ks", AV_PIX_FMT_YUV422P10LE, FF_PROFILE_PRORES_LT, "lt"};
    static const FfmpegCodecChoice prores{"prores_ks", AV_PIX_FMT_YUV422P10LE, FF_PROFILE_PRORES_STANDARD, "standard"};
    static const FfmpegCodecChoice proresHq{"prores_ks", AV_PIX_FMT_YUV422P10LE, FF_PROFILE_PRORES_HQ, "hq"};
    static const FfmpegCodecChoice prores4444{"prores_ks", AV_PIX_FMT_YUV444P10LE, FF_PROFILE_PRORES_4444, "4444"};
    static const FfmpegCodecChoice dnxhrLb{"dnxhd", AV_PIX_FMT_YUV422P, FF_PROFILE_DNXHR_LB, "dnxhr_lb"};
    static const FfmpegCodecChoice dnxhrSq{"dnxhd", AV_PIX_FMT_YUV422P, FF_PROFILE_DNXHR_SQ, "dnxhr_sq"};
    static const FfmpegCodecChoice dnxhrHq{"dnxhd", AV_PIX_FMT_YUV422P, FF_PROFILE_DNXHR_HQ, "dnxhr_hq"};
    static const FfmpegCodecChoice dnxhrHqx{"dnxhd", AV_PIX_FMT_YUV422P10LE, FF_PROFILE_DNXHR_HQX, "dnxhr_hqx"};
    static const FfmpegCodecChoice dnxhr444{"dnxhd", AV_PIX_FMT_YUV444P10LE, FF_PROFILE_DNXHR_444, "dnxhr_444"};
    // No profile is forced on libx264 and libx265: the unknown profile and the null name leave it
    // to them.
    static const FfmpegCodecChoice h264{"libx264", AV_PIX_FMT_YUV420P, FF_PROFILE_UNKNOWN, nullptr};
    static const FfmpegCodecChoice h265{"libx265", AV_PIX_FMT_YUV420P10LE, FF_PROFILE_UNKNOWN, nullptr};
    switch (codec) {
    case MovieCodec::ProresLt: return proresLt;
    case MovieCodec::Prores: return prores;
    case MovieCodec::ProresHq: return proresHq;
    case MovieCodec::Prores4444: return prores4444;
    case MovieCodec::DnxhrLb: return dnxhrLb;
    case MovieCodec::DnxhrSq: return dnxhrSq;
    case MovieCodec::DnxhrHq: return dnxhrHq;
    case MovieCodec::DnxhrHqx: return dnxhrHqx;
    case MovieCodec::Dnxhr444: return dnxhr444;
    case MovieCodec::H264: return h264;
    case MovieCodec::H265: return h265;
    }
    // Reached just for a value outside the enumeration, such as one cast from an integer.
    return proresHq;
}

namespace {

void checkDimensions(const MovieSettings& settings, const std::string& codecName)
{
    // The message below spells this limit out as text, so the two change together.
    constexpr int largest = 16384;
    if (settings.width < 2 || settings.height < 2 || settings.width > largest || settings.height > largest)
        throw std::runtime_error("a movie frame of " + std::to_string(settings.width) + "x" +
                                 std::to_string(settings.height) + " is outside 2x2..16384x16384");
    // x265 refuses an odd size at 4:2:0 saying only "Cannot open libx265 encoder". (At 4:2:2 the
    // encoders take an odd width.)
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(ffmpegCodecChoice(settings.codec).pixelFormat);
    // Both shifts are 1 at 4:2:0; 4:2:2 has 1 and 0, 4:4:4 has 0 and 0. So 1919x1080 is refused
    // for H.264 but passes here for ProRes.
    const bool chroma420 = format->log2_chroma_w == 1 && format->log2_chroma_h == 1;
    if (chroma420 && (settings.width % 2 != 0 || settings.height % 2 != 0))
        throw std::runtime_error(codecName + " codes 4:2:0: its width and height must be divisible by 2, not " +
                                 std::to_string(settings.width) + "x" + std::to_string(settings.height));
}

} // namespace

// Tests from the general to the particular and throws at the first that fails, so the message
// names one problem: container, size, frame rate, then quality and bit rate.
void checkMovieSettings(const MovieSettings& settings)
{
    const std::string codecName = movieCodecName(settings.codec);
    const auto& held = movieCodecsOf(settings.container);
    if (std::find(held.begin(), held.end(), settings.codec) == held.end())
        throw std::runtime_error("this movie container cannot hold " + codecName);
    checkDimensions(settings, codecName);
    // Near 2^31 the QuickTime muxer's time code track ends the process (an assertion in
    // av_write_trailer at 2147483647/2147483646); a clip's rate is whole thousandths up to 10000.
    constexpr int largestTerm = 1 << 24;
    // Each term is tested alone: 24000/1001 passes, 0/1 and 24/0 do not.
    const auto outside = [&](int term) { return term <= 0 || term > largestTerm; };
    if (outside(settings.rateNumerator) || outside(settings.rateDenominator))
        throw std::runtime_error("the frame rate " + std::to_string(settings.rateNumerator) + "/" +
                                 std::to_string(settings.rateDenominator) + " is not a ratio of 1.." +
                                 std::to_string(largestTerm) + " to 1.." + std::to_string(largestTerm));
    const MovieCodecFacts& facts = movieCodecFacts(settings.codec);
    // A negative quality skips both quality tests; 0 is a real value and is checked.
    if (settings.quality >= 0 && !facts.takesQuality)
        throw std::runtime_error(codecName + " takes no quality: its profile fixes the rate");
    if (settings.quality >= 0 && (settings.quality < facts.qualityMin || settings.quality > facts.qualityMax))
        throw std::runtime_error("the quality of " + codecName + " is " + std::to_string(facts.qualityMin) + ".." +
                                 std::to_string(facts.qualityMax) + ", not " + std::to_string(settings.quality));
    if (settings.bitrate != 0 && !facts.takesBitrate)
        throw std::runtime_error(codecName + " takes no bit rate: its profile fixes the rate");
    if (settings.bitrate < 0) throw std::runtime_error("a negative bit rate");
}

// A bit rate above 0 wins over a quality when both are given and the codec takes both. Without
// one, a codec that takes a quality gets a CRF, the given or its default; a codec with neither is
// left to its profile.
void setFfmpegCodecOptions(const MovieSettings& settings, AVCodecContext* codec, AVDictionary** options)
{
    const FfmpegCodecChoice& choice = ffmpegCodecChoice(settings.codec);
    const MovieCodecFacts& facts = movieCodecFacts(settings.codec);
    // FFmpeg copies name and value, so the temporary strings may go; a repeated name replaces the
    // earlier value.
    const auto set = [&](const char* name, const std::string& value) {
        checkFfmpeg(av_dict_set(options, name, value.c_str(), 0), std::string("cannot set the encoder's ") + name);
    };
    if (choice.profileName) set("profile", choice.profileName);
    if (facts.takesBitrate && settings.bitrate > 0) {
        codec->bit_rate = settings.bitrate;
    } else if (facts.takesQuality) {
        set("crf", std::to_string(settings.quality >= 0 ? settings.quality : facts.qualityDefault));
    }
    // x265 prints to stderr itself, not through av_log.
    if (settings.codec == MovieCodec::H265) set("x265-params", "log-level=none");
}

} // namespace ari
