// A frame read through OpenImageIO (open, read_image into a buffer the host reuses, close) beside
// the decoder's own decode of the same frame in this process, at 2880x1620 and 6560x3100, so that
// the cost of the OpenImageIO path over the decode is one run (OiioOpen is the probe alone):
//   build/bench/bin/oiio_read_benchmark --benchmark_filter=6560
// Both use the reader's defaults (ADA_5_SW, LogC wide gamut); the argument is the thread count,
// OpenImageIO's global "threads" for the read (which the plug-in hands to the decoder) and the
// decoder's own for the decode: one thread, three quarters of the hardware (the reader's own
// default) and every hardware thread (OpenImageIO's default).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <OpenImageIO/imageio.h>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

namespace {

const int allThreads = static_cast<int>(std::thread::hardware_concurrency());
// What the reader picks when the host sets no thread count: three quarters of the hardware.
const int readerThreads = std::max(1, (3 * allThreads + 2) / 4);

const std::vector<std::uint8_t>& sampleFile(int width, int height)
{
    static std::map<std::tuple<int, int>, std::vector<std::uint8_t>> files;
    auto& file = files[{width, height}];
    if (file.empty()) {
        ArriRaw::ArriFileFields fileFields;
        fileFields.width = width;
        fileFields.height = height;
        file = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::ColorChart);
    }
    return file;
}

// The frame written once into a folder of this process, removed at exit.
class SampleFolder {
public:
    SampleFolder()
        : folder_(std::filesystem::temp_directory_path() / ("oiio_read_benchmark." + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(folder_);
    }
    ~SampleFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string path(int width, int height)
    {
        const auto file = folder_ / (std::to_string(width) + "x" + std::to_string(height) + ".ari");
        if (!std::filesystem::exists(file)) {
            const auto& bytes = sampleFile(width, height);
            std::ofstream out(file, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        return file.string();
    }

private:
    std::filesystem::path folder_;
};

SampleFolder& samples()
{
    static SampleFolder folder;
    return folder;
}

void decode(benchmark::State& state, int width, int height)
{
    const auto& file = sampleFile(width, height);
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    int w = 0, h = 0;
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata) ||
        settings.setDeBayeringMode(ArriRaw::ADA_5_SW) || settings.setColorSpace(ArriRaw::LogC_WideGamut) ||
        decoder.setNumCpus(static_cast<int>(state.range(0))) || decoder.setup(settings) ||
        decoder.getFinalDimensions(width, height, w, h)) {
        state.SkipWithError("file or settings refused");
        return;
    }
    const std::size_t stride = (std::size_t(w) * 2 + 63) / 64 * 64;
    std::vector<std::vector<std::uint16_t>> planes(3, std::vector<std::uint16_t>(stride / 2 * h));
    ArriRaw::RgbImageDataTpl<std::uint16_t> image;
    if (image.map(planes[0].data(), planes[1].data(), planes[2].data(), stride, w, h, 0)) {
        state.SkipWithError("planes refused");
        return;
    }
    for (auto _ : state) {
        if (decoder.read(image, file.data(), file.size())) {
            state.SkipWithError("decode failed");
            return;
        }
        benchmark::ClobberMemory();
    }
}

void readThroughOiio(benchmark::State& state, int width, int height)
{
    const std::string path = samples().path(width, height);
    OIIO::attribute("threads", static_cast<int>(state.range(0)));
    std::vector<std::uint16_t> pixels;
    for (auto _ : state) {
        auto input = OIIO::ImageInput::open(path);
        if (!input) {
            state.SkipWithError(("open failed: " + OIIO::geterror()).c_str());
            return;
        }
        const OIIO::ImageSpec& header = input->spec();
        pixels.resize(header.image_pixels() * std::size_t(header.nchannels));
        if (!input->read_image(0, 0, 0, header.nchannels, OIIO::TypeUInt16, pixels.data())) {
            state.SkipWithError(("read failed: " + input->geterror()).c_str());
            return;
        }
        input->close();
        benchmark::ClobberMemory();
    }
}

// The open alone: the probe, which loads the file once more than the decode does.
void openThroughOiio(benchmark::State& state, int width, int height)
{
    const std::string path = samples().path(width, height);
    for (auto _ : state) {
        auto input = OIIO::ImageInput::open(path);
        if (!input) {
            state.SkipWithError(("open failed: " + OIIO::geterror()).c_str());
            return;
        }
        input->close();
    }
}

void registerAll()
{
    const std::tuple<int, int> sizes[] = {{2880, 1620}, {6560, 3100}};
    for (auto [w, h] : sizes) {
        const std::string tag = std::to_string(w) + "x" + std::to_string(h);
        const auto threadCounts = [](benchmark::internal::Benchmark* run) {
            run->Arg(1);  // the cost of the OpenImageIO path over the decode, least disturbed by load
            run->Arg(readerThreads);
            if (allThreads != readerThreads) run->Arg(allThreads);
            run->Unit(benchmark::kMillisecond)->UseRealTime();
        };
        threadCounts(benchmark::RegisterBenchmark(("Decode/" + tag).c_str(), [=](benchmark::State& s) {
            decode(s, w, h);
        }));
        threadCounts(benchmark::RegisterBenchmark(("OiioRead/" + tag).c_str(), [=](benchmark::State& s) {
            readThroughOiio(s, w, h);
        }));
        benchmark::RegisterBenchmark(("OiioOpen/" + tag).c_str(), [=](benchmark::State& s) {
            openThroughOiio(s, w, h);
        })->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // ari.imageio.so sits beside this program in the build, or OIIO_LIBRARY_PATH says where.
    const auto here = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    std::string searchPath = here;
    if (const char* fromEnvironment = std::getenv("OIIO_LIBRARY_PATH"))
        searchPath = std::string(fromEnvironment) + ":" + here;
    OIIO::attribute("plugin_searchpath", searchPath);
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
