// Hashes of decoded planes, to show that a change to the decoder leaves its output equal to the
// bit: every tier in every colour space, plus a down-scale (for 2880-wide files) and a proxy, for
// each file given. Decodes through the decoder's interface, so the same program hashes any build
// of libarriraw (LD_LIBRARY_PATH picks it); diff the outputs of two builds.
//
//   plane_hashes [--threads N] FILE...
//   plane_hashes --threads 1 --tier 5 --space 5 FILE   (one decode: a driver for callgrind)
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArriRaw/ArriRaw.h"

namespace {

std::vector<std::uint8_t> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct Job {
    int tier = 5, space = 5, downscale = -1, proxy = 0, threads = 0;
};

std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t h)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The planes' hash, or an empty text when the decoder refused the job.
template <class T>
std::string decode(const std::vector<std::uint8_t>& file, const Job& job)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata)) return {};
    const int rw = int(metadata.arriFileHeader().Image.Width), rh = int(metadata.arriFileHeader().Image.Height);
    int w = 0, h = 0;
    if (settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(job.tier)) ||
        settings.setColorSpace(static_cast<ArriRaw::ColorSpace>(job.space)) ||
        (job.downscale >= 0 && settings.setDownscaleMode(static_cast<ArriRaw::DownscaleMode>(job.downscale))) ||
        (job.proxy > 0 && (settings.setProxyMode(true), settings.setProxyFactor(job.proxy))) ||
        decoder.setNumCpus(job.threads) || decoder.setup(settings) || decoder.getFinalDimensions(rw, rh, w, h))
        return {};
    std::vector<std::vector<T>> planes(3, std::vector<T>(std::size_t(w) * h));
    ArriRaw::RgbImageDataTpl<T> image;
    if (image.map(planes[0].data(), planes[1].data(), planes[2].data(), sizeof(T) * w, w, h, 0) ||
        decoder.read(image, file.data(), file.size()))
        return {};
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const auto& p : planes) hash = fnv1a(p.data(), p.size() * sizeof(T), hash);
    char text[40];
    std::snprintf(text, sizeof text, "%dx%d %016llx", w, h, static_cast<unsigned long long>(hash));
    return text;
}

std::string decodeAny(const std::vector<std::uint8_t>& file, const Job& job)
{
    return job.space == ArriRaw::SceneLinear_Aces ? decode<half>(file, job) : decode<std::uint16_t>(file, job);
}

void report(const char* path, const std::vector<std::uint8_t>& file, const Job& job)
{
    const std::string hash = decodeAny(file, job);
    std::printf("%s tier %d space %2d downscale %d proxy %d: %s\n", path, job.tier, job.space, job.downscale, job.proxy,
                hash.empty() ? "refused" : hash.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    Job one;
    bool single = false;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const int v = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--threads")) one.threads = v;
        else if (!std::strcmp(argv[i], "--tier")) one.tier = v, single = true;
        else if (!std::strcmp(argv[i], "--space")) one.space = v, single = true;
        else {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            return 2;
        }
    }
    if (i >= argc) {
        std::fprintf(stderr, "usage: plane_hashes [--threads N] [--tier T --space S] FILE...\n");
        return 2;
    }
    for (; i < argc; ++i) {
        const std::vector<std::uint8_t> file = readFile(argv[i]);
        if (single) {
            report(argv[i], file, one);
            continue;
        }
        Job job = one;
        for (job.tier = 0; job.tier <= 5; ++job.tier)
            for (job.space = 0; job.space <= 12; ++job.space) report(argv[i], file, job);
        job.space = ArriRaw::LogC_WideGamut;
        for (job.tier = 0; job.tier <= 5; ++job.tier) {
            job.downscale = 19;  // HD from 2880 (refused for other widths)
            report(argv[i], file, job);
            job.downscale = -1;
        }
        job.tier = 5;
        for (job.proxy = 2; job.proxy <= 3; ++job.proxy) report(argv[i], file, job);
    }
    return 0;
}
