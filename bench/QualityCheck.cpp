// Demosaic quality against the truth and against dcraw_emu on the same files.
//
// Each photograph is taken as linear sensor signal (sRGB decoded, scaled so that highlights stay
// below clip), mosaicked onto the ALEXA colour filter and written as 12-bit packed data with black
// 0, so that dcraw_emu reads exactly the samples our decoder reads. Both decode to linear camera
// values (ours: SceneLinear_CameraNative; dcraw_emu: -o 0 -4 -k 0 -S 4095 -r 1 1 1 1), and each is
// compared with the truth as colour PSNR in the sRGB-encoded domain, leaving an 8-pixel border out.
//
//   quality_check [--ours-only] [--exposure X] IMAGE...     (PNG, JPEG or anything OpenImageIO reads)
//
// --exposure X scales the photographs' linear signal by X (default 1: the brightest white at 0.85
// of clip); above about 1.2 their highlights clip, equally in all channels (white balance 1).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

#include "BenchDecode.h"
#include "BenchImage.h"
#include "CfaDng.h"
#include "Peers.h"

namespace fs = std::filesystem;

namespace {

using bench::filterColor;
using bench::Rgb;
using bench::srgbDecode;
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

bool writeBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    return bool(out);
}

// The .ari and the DNG of one sampled photograph in the work folder, for the peers.
bool writeInputs(const Sampled& s, const fs::path& work, const std::string& name, bench::PeerInput& input)
{
    input.ari = work / (name + ".ari");
    input.dng = work / (name + ".dng");
    input.width = s.truth.width;
    input.height = s.truth.height;
    return writeBytes(input.ari, s.file) &&
           bench::writeCfaDng(input.dng, s.truth.width, s.truth.height, s.mosaic, 4095, {1, 1, 1});
}

double psnr(const Rgb& truth, const Rgb& decoded)
{
    if (decoded.width != truth.width || decoded.height != truth.height) return NAN;
    const int border = 8;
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
// colour and a grey ramp (across and down), the 8-pixel border left out: what any demosaic
// reproduces, so an error here is the path's colour, scale, curve or white balance.
double pathError(const bench::PeerMethod& method, const fs::path& work)
{
    const int w = 512, h = 384;  // RawTherapee refuses much smaller frames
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
        for (int y = 8; y < h - 8; ++y)
            for (int x = 8; x < w - 8; ++x)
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
    const fs::path work = fs::temp_directory_path() / ("ari-quality-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const char* ours[] = {"ADA_1_HW (bilinear)", "ADA_2_SW (Malvar)", "ADA_3_HW (edge-directed)",
                          "ADA_3_SW (edge, refined)", "ADA_5_HW (RCD)", "ADA_5_SW (refined RCD)"};
    std::vector<bench::PeerMethod> peers;
    if (!oursOnly) {
        bench::PeerTool reported[4];
        int nReported = 0;
        for (const auto& peer : bench::demosaicPeers()) {
            if (!bench::peerInstalled(peer.tool)) {
                if (std::find(reported, reported + nReported, peer.tool) == reported + nReported) {
                    std::fprintf(stderr, "quality_check: %s is not installed, its methods left out (bench/install-peers.sh)\n",
                                 bench::toolName(peer.tool));
                    reported[nReported++] = peer.tool;
                }
                continue;
            }
            const double error = pathError(peer, work);
            std::fprintf(stderr, "path check %-28s worst error %.3g of 4095\n", peer.label.c_str(), error);
            if (error <= 2.5)  // RawTherapee's sRGB output curve costs it about 2
                peers.push_back(peer);
            else
                std::fprintf(stderr, "quality_check: %s does not give back flat fields and ramps, left out\n",
                             peer.label.c_str());
        }
    }
    std::vector<std::string> names(std::begin(ours), std::end(ours));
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
        for (int tier = 0; tier < 6; ++tier) {
            Rgb decoded;
            table[std::size_t(tier)].push_back(bench::decodeOurs(s.file, tier, false, decoded) ? psnr(s.truth, decoded) : NAN);
        }
        for (std::size_t p = 0; p < peers.size(); ++p) {
            Rgb decoded;
            table[6 + p].push_back(bench::runPeer(peers[p], input, work, decoded) ? psnr(s.truth, decoded) : NAN);
        }
        fs::remove(input.ari);
        fs::remove(input.dng);
    }
    if (!std::getenv("BENCH_PEERS_VERBOSE")) fs::remove_all(work);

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
