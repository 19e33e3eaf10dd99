// Demosaic quality against the truth, ours beside the peers (Peers.h) on the same samples.
//
// Each photograph is taken as linear sensor signal (sRGB decoded, scaled so that highlights stay
// below clip), mosaicked onto the ALEXA colour filter and written as 12-bit packed data with black
// 0 (and as a DNG of the same samples), so that dcraw_emu, darktable and RawTherapee read exactly
// the samples our decoder reads. All decode to linear camera values (ours:
// SceneLinear_CameraNative), each compared with the truth as colour PSNR in the sRGB-encoded
// domain, leaving an 8-pixel border out. A peer's method is first checked on flat fields and a
// ramp (pathError) and left out where its path does not give them back.
//
//   quality_check [--ours-only] [--full-scale | --exposure X] IMAGE...   (anything OpenImageIO reads)
//
// --exposure X scales the photographs' linear signal by X (default 1: the brightest white at 0.85
// of clip); above about 1.2 their highlights clip, equally in all channels (white balance 1).
// --full-scale is --exposure 1/0.85: the brightest white at clip.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

#include "BenchDecode.h"
#include "BenchImage.h"
#include "Peers.h"

namespace fs = std::filesystem;

namespace {

using bench::filterColor;
using bench::Rgb;
using bench::srgbEncode;

// The mosaic, the file holding it, and the truth quantised exactly as the file's samples are.
struct Sampled {
    Rgb truth;
    std::vector<std::uint16_t> mosaic;
    std::vector<std::uint8_t> file;
    double atWhite = 0;  // fraction of the mosaic's samples at the white level
};

Sampled makeFile(const Rgb& photo)
{
    Sampled s;
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = photo.width;
    fileFields.height = photo.height;
    fileFields.dataType = 1;
    fileFields.blackLevel = 0;
    ArriRaw::MosaicImage mosaic{photo.width, photo.height,
                                std::vector<std::uint16_t>(std::size_t(photo.width) * photo.height)};
    s.truth = photo;
    for (auto& value : s.truth.v) value = std::round(std::clamp(value, 0.0f, 1.0f) * 4095.0f) / 4095.0f;
    std::size_t white = 0;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x) {
            mosaic.at(x, y) = static_cast<std::uint16_t>(std::lround(s.truth.at(x, y)[filterColor(x, y)] * 4095.0f));
            white += mosaic.at(x, y) == 4095;
        }
    s.atWhite = double(white) / double(mosaic.codes.size());
    s.mosaic = mosaic.codes;
    s.file = ArriRaw::makeArriFile(fileFields, mosaic);
    return s;
}

// The .ari and the DNG of one sampled photograph in the work folder, for the peers.
bool writeInputs(const Sampled& s, const fs::path& work, const std::string& name, bench::PeerInput& input)
{
    return bench::writePeerInputs(work, name, s.file, s.mosaic, s.truth.width, s.truth.height, {1, 1, 1}, input);
}

double psnr(const Rgb& truth, const Rgb& decoded)
{
    if (decoded.width != truth.width || decoded.height != truth.height) return NAN;
    const int border = bench::measureBorder;
    double sum = 0;
    std::size_t n = 0;
    for (int y = border; y < truth.height - border; ++y)
        for (int x = border; x < truth.width - border; ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = srgbEncode(decoded.at(x, y)[c]) - srgbEncode(truth.at(x, y)[c]);
                sum += d * d;
                ++n;
            }
    return 10.0 * std::log10(1.0 / (sum / double(n)));
}

// A peer's path is trusted only where it gives back, to 12-bit precision, a flat grey, a flat
// colour and a grey ramp (across and down), the measures' border left out: what any demosaic
// reproduces, so an error here is the path's colour, scale, curve or white balance.
double pathError(const bench::PeerMethod& method, const fs::path& work)
{
    const int w = bench::peerFrameWidth, h = bench::peerFrameHeight, border = bench::measureBorder;
    double worst = 0;
    for (int pattern = 0; pattern < 3; ++pattern) {
        Rgb photo{w, h, std::vector<float>(std::size_t(w) * h * 3)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float* p = photo.at(x, y);
                if (pattern == 0) p[0] = p[1] = p[2] = 0.18f;
                if (pattern == 1) p[0] = 0.6f, p[1] = 0.35f, p[2] = 0.12f;
                if (pattern == 2) p[0] = p[1] = p[2] = 0.02f + 0.6f * x / w + 0.3f * y / h;
            }
        const Sampled s = makeFile(photo);
        bench::PeerInput input;
        Rgb decoded;
        if (!writeInputs(s, work, "path-check", input) || !bench::runPeer(method, input, work, decoded) ||
            decoded.width != w || decoded.height != h)
            return INFINITY;
        for (int y = border; y < h - border; ++y)
            for (int x = border; x < w - border; ++x)
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(double(decoded.at(x, y)[c]) - s.truth.at(x, y)[c]) * 4095.0);
    }
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: quality_check [--ours-only] [--full-scale | --exposure X] IMAGE...\n";
        return 2;
    }
    bool oursOnly = false;
    float exposure = 1.0f;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--ours-only") {
            oursOnly = true;
        } else if (option == "--full-scale") {
            exposure = 1.0f / 0.85f;
        } else if (option == "--exposure" && first + 1 < argc) {
            exposure = std::stof(argv[++first]);
        } else {
            std::cerr << "quality_check: unknown option " << option << "\n";
            return 2;
        }
    }
    const bench::WorkFolder workFolder("ari-quality");
    const fs::path& work = workFolder.path();
    // Our tiers, each named by the decoder and described by what it does.
    constexpr int tiers = ArriRaw::lastDeBayeringMode + 1;
    const char* const kinds[tiers] = {"bilinear", "Malvar", "edge-directed", "edge, refined", "RCD", "refined RCD"};
    std::vector<std::string> names;
    for (int tier = 0; tier < tiers; ++tier)
        names.push_back(std::string(ArriRaw::ArriRawUtils::getDeBayeringModeAsText(ArriRaw::DeBayeringMode(tier))) + " (" +
                        kinds[tier] + ")");
    std::vector<bench::PeerMethod> peers;
    if (!oursOnly) {
        for (const auto& peer : bench::installedPeers(bench::demosaicPeers())) {
            const double error = pathError(peer, work);
            std::fprintf(stderr, "path check %-28s worst error %.3g of 4095\n", peer.label.c_str(), error);
            if (error <= 2.5)  // RawTherapee's sRGB output curve costs it about 2
                peers.push_back(peer);
            else
                std::fprintf(stderr, "quality_check: %s does not give back flat fields and ramps, left out\n",
                             peer.label.c_str());
        }
    }
    for (const auto& peer : peers) names.push_back(peer.label);
    std::vector<std::vector<double>> table(names.size());  // per method, per image

    std::vector<std::string> images;
    std::vector<double> atWhite;
    for (int i = first; i < argc; ++i) {
        Rgb photo;
        if (!bench::loadPhoto(argv[i], exposure * 0.85f, photo)) {
            std::cerr << argv[i] << ": cannot read\n";
            continue;
        }
        images.push_back(fs::path(argv[i]).stem().string());
        const Sampled s = makeFile(photo);
        atWhite.push_back(s.atWhite);
        bench::PeerInput input;
        if (!peers.empty() && !writeInputs(s, work, images.back(), input)) {
            std::cerr << "quality_check: cannot write into " << work << "\n";
            return 1;
        }
        for (int tier = 0; tier < tiers; ++tier) {
            Rgb decoded;
            table[std::size_t(tier)].push_back(bench::decodeOurs(s.file, tier, false, decoded) ? psnr(s.truth, decoded) : NAN);
        }
        for (std::size_t p = 0; p < peers.size(); ++p) {
            Rgb decoded;
            table[std::size_t(tiers) + p].push_back(bench::runPeer(peers[p], input, work, decoded) ? psnr(s.truth, decoded) : NAN);
        }
        fs::remove(input.ari);
        fs::remove(input.dng);
    }

    std::printf("%-28s", "colour PSNR, dB");
    for (const auto& image : images) std::printf(" %10.10s", image.c_str());
    std::printf(" %10s\n", "mean");
    std::printf("%-28s", "samples at 4095, %");
    for (double fraction : atWhite) std::printf(" %10.3f", 100 * fraction);
    std::printf("\n");
    for (std::size_t m = 0; m < names.size(); ++m) {
        std::printf("%-28s", names[m].c_str());
        double mean = 0;
        for (double value : table[m]) {
            std::printf(" %10.2f", value);
            mean += value;
        }
        std::printf(" %10.2f\n", table[m].empty() ? NAN : mean / double(table[m].size()));
    }
    return 0;
}
