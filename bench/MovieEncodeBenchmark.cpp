// Frames per second of ari::MovieEncoder::write alone (colour conversion, encode, mux) at
// 2880x1620 for each container's default codec, on the number of threads each benchmark's Arg
// gives (15, the machine of bench/README.md's figures).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "movie/MovieEncoder.h"

namespace {

constexpr int width = 2880, height = 1620, distinctFrames = 4;

// Gradients with a fine texture, so that the encoders meet detail as in a photographed frame.
std::vector<std::uint16_t> texturedFrame(int index)
{
    std::vector<std::uint16_t> rgb(static_cast<std::size_t>(width) * height * 3);
    std::uint32_t noise = 12345u + static_cast<std::uint32_t>(index);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const double grain = static_cast<double>(noise >> 24) * 16.0;
            const double wave = 0.5 + 0.25 * std::sin((x + 7 * index) * 0.05) * std::cos(y * 0.03);
            std::uint16_t* pixel = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
            pixel[0] = static_cast<std::uint16_t>(std::fmin(65535.0, 65535.0 * x / width * wave + grain));
            pixel[1] = static_cast<std::uint16_t>(std::fmin(65535.0, 65535.0 * wave + grain));
            pixel[2] = static_cast<std::uint16_t>(std::fmin(65535.0, 65535.0 * y / height * wave + grain));
        }
    }
    return rgb;
}

void encodeFrames(benchmark::State& state, ari::MovieContainer container, ari::MovieCodec codec)
{
    static const std::vector<std::vector<std::uint16_t>> frames = [] {
        std::vector<std::vector<std::uint16_t>> made;
        for (int index = 0; index < distinctFrames; ++index) made.push_back(texturedFrame(index));
        return made;
    }();
    char path[] = "/tmp/movie-encode-benchmark-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        state.SkipWithError("cannot make a temporary file");
        return;
    }
    unlink(path);
    ari::MovieSettings settings;
    settings.container = container;
    settings.codec = codec;
    settings.width = width;
    settings.height = height;
    settings.rateNumerator = 24000;
    settings.rateDenominator = 1001;
    settings.timeCode = "01:00:00:00";
    settings.color = {ari::VideoPrimaries::Bt709, ari::VideoTransfer::Bt709, ari::VideoMatrix::Bt709};
    settings.threads = static_cast<int>(state.range(0));
    {
        ari::MovieEncoder encoder(settings, fd);
        long index = 0;
        for (auto _ : state) encoder.write(frames[static_cast<std::size_t>(index++ % distinctFrames)]);
        // Untimed: the frames an encoder holds back (libx264's look-ahead) are counted, not timed;
        // timing whole 48-frame movies, finish included, gave the same H.264 rate within noise.
        encoder.finish();
        state.SetItemsProcessed(encoder.framesWritten());
    }
    close(fd);
}

} // namespace

BENCHMARK_CAPTURE(encodeFrames, ProresHq_mov, ari::MovieContainer::Mov, ari::MovieCodec::ProresHq)
    ->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK_CAPTURE(encodeFrames, DnxhrHqx_mxf, ari::MovieContainer::Mxf, ari::MovieCodec::DnxhrHqx)
    ->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK_CAPTURE(encodeFrames, H264_mp4, ari::MovieContainer::Mp4, ari::MovieCodec::H264)
    ->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);

BENCHMARK_MAIN();
