// Decoder throughput in megapixels per second of the stored raster, per debayer tier, colour
// space, size, down-scale and proxy, on one thread and on every hardware thread; and the
// highlights scene, whose clipped discs and lamps take the renderer's clipped-tile path. The
// planes are the same from frame to frame (a viewer playing a clip), except in the FreshPlanes
// cases, which map new ones for every frame (a process converting one frame) and interleaved
// RGB, which maps one buffer with a pixel step of 3.
#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

namespace {

// Builds a file on first request and keeps it for the rest of the run, so later cases of the same
// size and scene share the same bytes. The returned reference stays valid as more files are added,
// because std::map does not move its elements. The map has no lock, so calls must come from one
// thread.
const std::vector<std::uint8_t>& sampleFile(int width, int height, ArriRaw::Scene scene = ArriRaw::Scene::ColorChart)
{
    static std::map<std::tuple<int, int, ArriRaw::Scene>, std::vector<std::uint8_t>> files;
    auto& file = files[{width, height, scene}];
    if (file.empty()) {
        ArriRaw::ArriFileFields fileFields;
        fileFields.width = width;
        fileFields.height = height;
        if (scene == ArriRaw::Scene::Highlights) fileFields.whiteBalanceFactors = ArriRaw::highlightWhiteBalance;
        file = ArriRaw::makeArriFile(fileFields, scene);
    }
    return file;
}

// Reused and Interleaved map their memory once before the timed loop; Fresh allocates and maps
// again in each iteration, inside the timing.
enum class Planes { Reused, Fresh, Interleaved };

// Planes of w x h samples with 64-byte aligned rows, or one interleaved RGB buffer.
template <class T>
struct PlaneSet {
    // The stride is the row's bytes rounded up to a multiple of 64: 1000 planar 16-bit samples
    // take 2000 bytes and get 2048.
    PlaneSet(int w, int h, bool interleaved)
        : step(interleaved ? 3 : 1), stride((std::size_t(w) * step * sizeof(T) + 63) / 64 * 64),
          storage(new T[3 * stride / sizeof(T) * h])
    {
        // The distance from one channel's first sample to the next, in samples, not bytes: 1 puts
        // R, G and B side by side, otherwise it is a whole plane with its row padding.
        const std::size_t plane = interleaved ? 1 : stride / sizeof(T) * h;
        // A constructor has no result to return, so a refused mapping leaves an empty image, which
        // decode finds through isMapped().
        if (image.map(storage.get(), storage.get() + plane, storage.get() + 2 * plane, stride, w, h, 0, step))
            image = {};
    }
    // Members are initialised in the order declared here: stride is computed from step, and
    // storage from stride. Reordering them would read values not yet set.
    int step;
    std::size_t stride;
    std::unique_ptr<T[]> storage;  // not cleared: the decode is the first to touch a fresh page
    ArriRaw::RgbImageDataTpl<T> image;
};

// Runs one benchmark case. Reading the header, the settings, setup and the first planes come
// before the loop, so for reused planes the timing covers the decode of the image alone. T must
// suit the colour space: the cases registered here use 16-bit codes for LogC and half for
// scene-linear.
template <class T>
void decode(benchmark::State& state, int width, int height, ArriRaw::DeBayeringMode mode, ArriRaw::ColorSpace space,
            ArriRaw::DownscaleMode downscale, int proxy, ArriRaw::Scene scene = ArriRaw::Scene::ColorChart,
            Planes planes = Planes::Reused)
{
    const auto& file = sampleFile(width, height, scene);
    // The argument that threadArgs attached to the case.
    const int threads = static_cast<int>(state.range(0));
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata)) {
        state.SkipWithError("file refused");
        return;
    }
    int w = 0, h = 0;
    // NATIVE_ACTIVE and a proxy of 0 mean that the header's settings are left alone. In the proxy
    // term the comma runs setProxyMode first, and only the result of setProxyFactor decides.
    if (settings.setDeBayeringMode(mode) || settings.setColorSpace(space) ||
        (downscale != ArriRaw::NATIVE_ACTIVE && settings.setDownscaleMode(downscale)) ||
        (proxy > 0 && (settings.setProxyMode(true), settings.setProxyFactor(proxy))) ||
        decoder.setNumCpus(threads) || decoder.setup(settings) || decoder.getFinalDimensions(width, height, w, h)) {
        state.SkipWithError("settings refused");
        return;
    }
    auto kept = std::make_unique<PlaneSet<T>>(w, h, planes == Planes::Interleaved);
    for (auto _ : state) {
        // The new set is built before the assignment frees the old one, so it cannot be handed the
        // same memory again.
        if (planes == Planes::Fresh) kept = std::make_unique<PlaneSet<T>>(w, h, false);
        if (!kept->image.isMapped()) {
            state.SkipWithError("planes refused");
            return;
        }
        if (decoder.read(kept->image, file.data(), file.size())) {
            state.SkipWithError("decode failed");
            return;
        }
        // Makes the compiler treat the written planes as observed, so that it cannot drop the
        // stores.
        benchmark::ClobberMemory();
    }
    // The rate counts the raster stored in the file, not the w x h output, so downscale and proxy
    // cases compare with full-size ones. At 2880x1620 a frame is 4.6656 MP, and 100 frames in 2 s
    // give 233.28 MP/s.
    state.counters["MP/s"] = benchmark::Counter(double(width) * height * 1e-6 * double(state.iterations()),
                                                benchmark::Counter::kIsRate);
}

// hardware_concurrency may return 0 when the count is unknown; threadArgs then registers the
// one-thread case alone.
const int allThreads = static_cast<int>(std::thread::hardware_concurrency());

void threadArgs(benchmark::internal::Benchmark* b)
{
    b->Arg(1);
    if (allThreads > 1) b->Arg(allThreads);
    // Wall time is needed because the default CPU time covers the benchmark's own thread and would
    // miss work done on the decoder's threads.
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

// Only registers the cases; they run later from main. The lambdas therefore capture by value,
// since the loop variables and tags are gone by then.
void registerAll()
{
    const std::tuple<int, int> sizes[] = {{2880, 1620}, {3424, 2202}, {4448, 3096}, {6560, 3100}};
    for (auto [w, h] : sizes) {
        for (int mode = 0; mode <= 5; ++mode) {
            const auto m = static_cast<ArriRaw::DeBayeringMode>(mode);
            const std::string tag = std::to_string(w) + "x" + std::to_string(h) + "/" +
                                    ArriRaw::ArriRawUtils::getDeBayeringModeAsText(m);
            benchmark::RegisterBenchmark(("LogC_WideGamut/" + tag).c_str(), [=](benchmark::State& s) {
                decode<std::uint16_t>(s, w, h, m, ArriRaw::LogC_WideGamut, ArriRaw::NATIVE_ACTIVE, 0);
            })->Apply(threadArgs);
            benchmark::RegisterBenchmark(("SceneLinear_Aces/" + tag).c_str(), [=](benchmark::State& s) {
                decode<half>(s, w, h, m, ArriRaw::SceneLinear_Aces, ArriRaw::NATIVE_ACTIVE, 0);
            })->Apply(threadArgs);
        }
    }
    for (auto [w, h] : sizes) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h) + "/ADA_5_SW";
        benchmark::RegisterBenchmark(("FreshPlanes/LogC_WideGamut/" + tag).c_str(), [=](benchmark::State& s) {
            decode<std::uint16_t>(s, w, h, ArriRaw::ADA_5_SW, ArriRaw::LogC_WideGamut, ArriRaw::NATIVE_ACTIVE, 0,
                                  ArriRaw::Scene::ColorChart, Planes::Fresh);
        })->Apply(threadArgs);
        benchmark::RegisterBenchmark(("Interleaved/LogC_WideGamut/" + tag).c_str(), [=](benchmark::State& s) {
            decode<std::uint16_t>(s, w, h, ArriRaw::ADA_5_SW, ArriRaw::LogC_WideGamut, ArriRaw::NATIVE_ACTIVE, 0,
                                  ArriRaw::Scene::ColorChart, Planes::Interleaved);
        })->Apply(threadArgs);
    }
    benchmark::RegisterBenchmark("Downscale/HD_FROM_2880PX/ADA_5_SW", [](benchmark::State& s) {
        decode<std::uint16_t>(s, 2880, 1620, ArriRaw::ADA_5_SW, ArriRaw::LogC_WideGamut,
                              static_cast<ArriRaw::DownscaleMode>(19), 0);
    })->Apply(threadArgs);
    // Each tier's clipped-tile cost: against LogC_WideGamut/2880x1620/<tier>, the same size and
    // space without a clipped sample.
    for (int mode = 0; mode <= 5; ++mode) {
        const auto m = static_cast<ArriRaw::DeBayeringMode>(mode);
        const std::string name =
            std::string("Highlights/2880x1620/") + ArriRaw::ArriRawUtils::getDeBayeringModeAsText(m);
        benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& s) {
            decode<std::uint16_t>(s, 2880, 1620, m, ArriRaw::LogC_WideGamut, ArriRaw::NATIVE_ACTIVE, 0,
                                  ArriRaw::Scene::Highlights);
        })->Apply(threadArgs);
    }
    benchmark::RegisterBenchmark("Proxy/2/2880x1620", [](benchmark::State& s) {
        // The final 2 is the proxy factor, which switches proxy mode on in decode.
        decode<std::uint16_t>(s, 2880, 1620, ArriRaw::ADA_5_SW, ArriRaw::LogC_WideGamut, ArriRaw::NATIVE_ACTIVE, 2);
    })->Apply(threadArgs);
}

} // namespace

int main(int argc, char** argv)
{
    // The cases must be registered before RunSpecifiedBenchmarks, which runs those registered by
    // then that match the command line's filter.
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
