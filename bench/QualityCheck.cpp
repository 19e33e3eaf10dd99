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

#include <OpenImageIO/imageio.h>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

namespace fs = std::filesystem;

namespace {

struct Rgb {
    int width = 0, height = 0;
    std::vector<float> v;  // interleaved, linear, 0..1 of sensor full scale
    float* at(int x, int y) { return &v[(std::size_t(y) * width + x) * 3]; }
    const float* at(int x, int y) const { return &v[(std::size_t(y) * width + x) * 3]; }
};

float srgbDecode(float e) { return e <= 0.04045f ? e / 12.92f : std::pow((e + 0.055f) / 1.055f, 2.4f); }
float srgbEncode(float l)
{
    l = std::clamp(l, 0.0f, 1.0f);
    return l <= 0.0031308f ? 12.92f * l : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

bool loadPhoto(const std::string& path, float exposure, Rgb& out)
{
    auto in = OIIO::ImageInput::open(path);
    if (!in) return false;
    const OIIO::ImageSpec imageSpec = in->spec_dimensions(0);  // size and channels
    std::vector<float> pixels(std::size_t(imageSpec.width) * imageSpec.height * imageSpec.nchannels);
    if (!in->read_image(0, 0, 0, imageSpec.nchannels, OIIO::TypeDesc::FLOAT, pixels.data())) return false;
    // Even dimensions, so the mosaic has whole Bayer quads.
    out.width = imageSpec.width & ~1;
    out.height = imageSpec.height & ~1;
    out.v.resize(std::size_t(out.width) * out.height * 3);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            for (int c = 0; c < 3; ++c) {
                const int src = imageSpec.nchannels >= 3 ? c : 0;
                out.at(x, y)[c] =
                    exposure * 0.85f * srgbDecode(pixels[(std::size_t(y) * imageSpec.width + x) * imageSpec.nchannels + src]);
            }
    return true;
}

// ALEXA filter: G R on even rows, B G on odd rows.
int filterColor(int x, int y) { return (y & 1) == 0 ? ((x & 1) == 0 ? 1 : 0) : ((x & 1) == 0 ? 2 : 1); }

// The file, and the truth quantised exactly as the file's samples are.
std::vector<std::uint8_t> makeFile(const Rgb& photo, Rgb& truth)
{
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = photo.width;
    fileFields.height = photo.height;
    fileFields.dataType = 1;
    fileFields.blackLevel = 0;
    ArriRaw::MosaicImage mosaic{photo.width, photo.height,
                                std::vector<std::uint16_t>(std::size_t(photo.width) * photo.height)};
    truth = photo;
    for (auto& value : truth.v) value = std::round(std::clamp(value, 0.0f, 1.0f) * 4095.0f) / 4095.0f;
    for (int y = 0; y < photo.height; ++y)
        for (int x = 0; x < photo.width; ++x)
            mosaic.at(x, y) = static_cast<std::uint16_t>(std::lround(truth.at(x, y)[filterColor(x, y)] * 4095.0f));
    return ArriRaw::makeArriFile(fileFields, mosaic);
}

bool decodeOurs(const std::vector<std::uint8_t>& file, int tier, Rgb& out)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata)) return false;
    int w = 0, h = 0;
    if (settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(tier)) ||
        settings.setColorSpace(ArriRaw::SceneLinear_CameraNative) || decoder.setNumCpus(0) || decoder.setup(settings) ||
        decoder.getFinalDimensions(int(metadata.arriFileHeader().Image.Width),
                                   int(metadata.arriFileHeader().Image.Height), w, h))
        return false;
    std::vector<std::vector<std::uint16_t>> planes(3, std::vector<std::uint16_t>(std::size_t(w) * h));
    ArriRaw::RgbImageDataTpl<std::uint16_t> image;
    if (image.map(planes[0].data(), planes[1].data(), planes[2].data(), sizeof(std::uint16_t) * w, w, h, 0)) return false;
    if (decoder.read(image, file.data(), file.size())) return false;
    out.width = w;
    out.height = h;
    out.v.resize(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i)
        for (int c = 0; c < 3; ++c) out.v[i * 3 + c] = planes[c][i] / 65535.0f;
    return true;
}

bool readPpm16(const fs::path& path, Rgb& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    in.get();
    if (magic != "P6" || maxval != 65535) return false;
    std::vector<unsigned char> bytes(std::size_t(out.width) * out.height * 6);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) return false;
    out.v.resize(std::size_t(out.width) * out.height * 3);
    for (std::size_t i = 0; i < out.v.size(); ++i) out.v[i] = (bytes[2 * i] << 8 | bytes[2 * i + 1]) / 65535.0f;
    return true;
}

bool decodeDcraw(const fs::path& ariPath, int quality, Rgb& out)
{
    const fs::path ppm = ariPath.string() + ".ppm";
    fs::remove(ppm);
    const std::string command = "dcraw_emu -q " + std::to_string(quality) + " -o 0 -4 -k 0 -S 4095 -r 1 1 1 1 '" +
                                ariPath.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    return readPpm16(ppm, out);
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

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: quality_check [--ours-only] [--exposure X] IMAGE...\n";
        return 2;
    }
    bool oursOnly = false;
    float exposure = 1.0f;
    int first = 1;
    for (; first < argc && argv[first][0] == '-' && argv[first][1] == '-'; ++first) {
        const std::string option = argv[first];
        if (option == "--ours-only") {
            oursOnly = true;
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
    const std::pair<int, const char*> peers[] = {{0, "dcraw_emu -q 0 (bilinear)"}, {1, "dcraw_emu -q 1 (VNG)"},
                                                 {2, "dcraw_emu -q 2 (PPG)"}, {3, "dcraw_emu -q 3 (AHD)"},
                                                 {4, "dcraw_emu -q 4 (DCB)"}, {11, "dcraw_emu -q 11 (DHT)"},
                                                 {12, "dcraw_emu -q 12 (AAHD)"}};
    std::vector<std::string> names;
    std::vector<std::vector<double>> table;  // per method, per image
    for (const char* method : ours) names.push_back(method);
    if (!oursOnly)
        for (const auto& peer : peers) names.push_back(peer.second);
    table.resize(names.size());

    std::vector<std::string> images;
    for (int i = first; i < argc; ++i) {
        Rgb photo, truth;
        if (!loadPhoto(argv[i], exposure, photo)) {
            std::cerr << argv[i] << ": cannot read\n";
            continue;
        }
        images.push_back(fs::path(argv[i]).stem().string());
        const std::vector<std::uint8_t> file = makeFile(photo, truth);
        const fs::path ariPath = work / (images.back() + ".ari");
        std::ofstream(ariPath, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        for (int tier = 0; tier < 6; ++tier) {
            Rgb decoded;
            table[std::size_t(tier)].push_back(decodeOurs(file, tier, decoded) ? psnr(truth, decoded) : NAN);
        }
        for (std::size_t p = 0; p < std::size(peers) && !oursOnly; ++p) {
            Rgb decoded;
            table[6 + p].push_back(decodeDcraw(ariPath, peers[p].first, decoded) ? psnr(truth, decoded) : NAN);
        }
    }
    fs::remove_all(work);

    std::printf("%-28s", "colour PSNR, dB");
    for (const auto& image : images) std::printf(" %10.10s", image.c_str());
    std::printf(" %10s\n", "mean");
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
