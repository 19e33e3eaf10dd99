// Clipped highlights, measured: the tint of fully clipped discs per colour space, the hue of
// lamps whose cores clip one channel against the hue of their unclipped glow, and the saturated
// dots round the bundled sample's sun. Decodes through the decoder's own interface, so the same
// program measures any build of libarriraw (LD_LIBRARY_PATH picks it).
//
//   ari make --scene highlights highlights.ari && ari make --scene sample sample.ari
//   highlight_check highlights.ari sample.ari
//
// highlight_check --photos IMAGE... measures photographs exposed over instead, beside the peers
// (HighlightPhotos.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArriRaw/ArriRaw.h"
#include "writer/ArriFileWriter.h"

#ifdef BENCH_HAVE_PHOTOS
#include "HighlightPhotos.h"
#endif

namespace {

// Prints three tables of colour errors in clipped highlights, with one column per debayer tier.
// main loads both files once, then for each cell decodes one of them through decodeAny into a
// Frame of three float planes and reduces that to one number with discTint, with hue over two
// ringMean results, or with saturatedDots. The positions of discs and lamps come from the writer's
// header, so the first argument must be a file of the highlights scene. A refused decode leaves a
// marker in its cell and the run goes on.
struct Frame {
    int width = 0, height = 0;
    std::vector<float> v[3];
    float at(int c, int x, int y) const { return v[c][std::size_t(y) * width + x]; }
};

std::vector<std::uint8_t> readFile(const char* path)
{
    // A path that cannot be opened gives an empty vector, not an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

template <class T>
bool decode(const std::vector<std::uint8_t>& file, int tier, ArriRaw::ColorSpace space, Frame& out)
{
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawDecoderSettings settings;
    // True means failure in these calls. The metadata comes first, since both the settings and the
    // stored dimensions below are taken from it.
    if (decoder.read(metadata, file.data(), file.size()) || settings.setFromFileHeader(metadata)) return false;
    const int rw = int(metadata.arriFileHeader().Image.Width), rh = int(metadata.arriFileHeader().Image.Height);
    if (settings.setDeBayeringMode(static_cast<ArriRaw::DeBayeringMode>(tier)) || settings.setColorSpace(space) ||
        decoder.setNumCpus(0) || decoder.setup(settings) || decoder.getFinalDimensions(rw, rh, out.width, out.height))
        return false;
    // The planes are packed without row padding, so the stride given to map() is exactly sizeof(T)
    // * width bytes.
    std::vector<std::vector<T>> planes(3, std::vector<T>(std::size_t(out.width) * out.height));
    ArriRaw::RgbImageDataTpl<T> image;
    if (image.map(planes[0].data(), planes[1].data(), planes[2].data(), sizeof(T) * out.width, out.width, out.height, 0)) return false;
    if (decoder.read(image, file.data(), file.size())) return false;
    for (int c = 0; c < 3; ++c) {
        out.v[c].resize(planes[c].size());
        // Half samples are kept as they are, so values above 1 survive. Integers are divided by
        // 65535, which makes full scale exactly 1.0, the value saturatedDots tests for.
        for (std::size_t i = 0; i < planes[c].size(); ++i)
            out.v[c][i] = std::is_same_v<T, half> ? float(planes[c][i]) : float(planes[c][i]) / 65535.0f;
    }
    return true;
}

bool decodeAny(const std::vector<std::uint8_t>& file, int tier, ArriRaw::ColorSpace space, Frame& out)
{
    // Only SceneLinear_Aces is decoded to half. The other spaces, the remaining scene-linear ones
    // included, go through 16-bit integers and arrive as 0..1.
    return space == ArriRaw::SceneLinear_Aces ? decode<half>(file, tier, space, out)
                                              : decode<std::uint16_t>(file, tier, space, out);
}

// Mean colour over the pixels whose distance from (cx, cy) lies in [r0, r1).
std::array<double, 3> ringMean(const Frame& f, double cx, double cy, double r0, double r1)
{
    std::array<double, 3> sum{};
    int n = 0;
    // The bounding box of the ring is cut to the frame, so a ring that crosses the border averages
    // just the pixels inside.
    for (int y = std::max(0, int(cy - r1)); y <= std::min(f.height - 1, int(cy + r1)); ++y)
        for (int x = std::max(0, int(cx - r1)); x <= std::min(f.width - 1, int(cx + r1)); ++x) {
            // Distances are taken from pixel centres: with cx = 100, pixels 99 and 100 both lie
            // 0.5 away. The half-open range keeps a pixel from falling into two adjoining rings.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < r0 || d >= r1) continue;
            for (int c = 0; c < 3; ++c) sum[c] += f.at(c, x, y);
            ++n;
        }
    // An empty ring gives zeros instead of a division by zero.
    for (double& s : sum) s /= std::max(n, 1);
    return sum;
}

// Hue angle of linear RGB on the RGB hexagon, in degrees.
double hue(const std::array<double, 3>& v)
{
    // Red (1,0,0) gives 0, yellow (1,1,0) gives atan2(0.866, 0.5) = 60 and green 120, while blue
    // comes out as -120. Scaling all three channels leaves the angle unchanged, so a bright core
    // and a dim glow can be compared. Grey has no hue and gives about 0.
    return std::atan2(std::sqrt(3.0) / 2 * (v[1] - v[2]), v[0] - 0.5 * (v[1] + v[2])) * 180 / 3.14159265358979;
}

// Worst max/min - 1 over the discs' centres (inner half of the radius); for the video spaces,
// 1 minus the smallest channel (white is 1).
double discTint(const Frame& f, bool video)
{
    double worst = 0;
    for (const auto& d : ArriRaw::highlightDiscs) {
        // Disc centres are fractions of the width and height, but the radius is a fraction of the
        // height alone. Half the radius keeps the disc's edge, where clipped and unclipped pixels
        // mix, out of the mean.
        const auto m = ringMean(f, d.cx * f.width, d.cy * f.height, 0, 0.5 * d.radius * f.height);
        const double lo = *std::min_element(m.begin(), m.end()), hi = *std::max_element(m.begin(), m.end());
        // Means of (0.80, 0.80, 0.84) give 0.84 / 0.80 - 1 = 0.05, printed as 5.00. For a video
        // space (1, 1, 0.97) gives 0.03.
        worst = std::max(worst, video ? 1 - lo : hi / lo - 1);
    }
    return worst;
}

// Pixels with one channel at 1 and another below 0.1.
int saturatedDots(const Frame& f)
{
    int n = 0;
    for (std::size_t i = 0; i < f.v[0].size(); ++i) {
        const float hi = std::max({f.v[0][i], f.v[1][i], f.v[2][i]}), lo = std::min({f.v[0][i], f.v[1][i], f.v[2][i]});
        // The comparison adds 0 or 1. A pixel of (1.0, 0.5, 0.05) counts, while (1.0, 0.5, 0.1)
        // does not.
        n += hi >= 1.0f && lo < 0.1f;
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
#ifdef BENCH_HAVE_PHOTOS
    if (argc >= 2 && std::string(argv[1]) == "--photos") return highlightPhotos(argc, argv);
#endif
    if (argc != 3) {
        std::fprintf(stderr, "usage: highlight_check HIGHLIGHTS.ari SAMPLE.ari | --photos [--ours-only] IMAGE...\n");
        return 2;
    }
    const auto scene = readFile(argv[1]), sample = readFile(argv[2]);
    struct Space {
        ArriRaw::ColorSpace space;
        bool video;
    };
    const Space spaces[] = {{ArriRaw::LogC_WideGamut, false},       {ArriRaw::LogC_CameraNative, false},
                            {ArriRaw::LogC_Film, false},            {ArriRaw::SceneLinear_Aces, false},
                            {ArriRaw::SceneLinear_WideGamut, false}, {ArriRaw::SceneLinear_CameraNative, false},
                            {ArriRaw::Video_ITU709, true},          {ArriRaw::Video_P3, true},
                            {ArriRaw::Video_ITU2020, true},         {ArriRaw::Video_DCI_D65, true}};
    std::printf("fully clipped discs: tint (max/min - 1; video: 1 - min), %%\n%-26s", "colour space \\ tier");
    for (int tier = 0; tier < 6; ++tier) std::printf(" %7d", tier);
    std::printf("\n");
    for (const Space& s : spaces) {
        std::printf("%-26s", ArriRaw::ArriRawUtils::getColorSpaceAsText(s.space));
        for (int tier = 0; tier < 6; ++tier) {
            Frame f;
            std::printf(" %7.2f", decodeAny(scene, tier, s.space, f) ? 100 * discTint(f, s.video) : NAN);
        }
        std::printf("\n");
    }
    std::printf("\nlamps (SceneLinear_Aces): core hue minus glow hue, degrees\n%-26s", "lamp \\ tier");
    for (int tier = 0; tier < 6; ++tier) std::printf(" %7d", tier);
    std::printf("\n");
    const char* lampNames[] = {"yellow (green clips)", "red (red clips)"};
    for (std::size_t l = 0; l < std::size(ArriRaw::highlightLamps); ++l) {
        const auto& lamp = ArriRaw::highlightLamps[l];
        std::printf("%-26s", lampNames[l]);
        for (int tier = 0; tier < 6; ++tier) {
            Frame f;
            if (!decodeAny(scene, tier, ArriRaw::SceneLinear_Aces, f)) {
                std::printf(" %7s", "-");
                continue;
            }
            const double cx = lamp.cx * f.width, cy = lamp.cy * f.height;
            const double core = hue(ringMean(f, cx, cy, 0, 0.5 * lamp.sigma));
            const double glow = hue(ringMean(f, cx, cy, 1.5 * lamp.sigma, 2.0 * lamp.sigma));
            std::printf(" %7.2f", core - glow);
        }
        std::printf("\n");
    }
    std::printf("\nsample, Video_ITU709: pixels with one channel at 1 and another below 0.1\n%-26s", "tier");
    for (int tier = 0; tier < 6; ++tier) std::printf(" %7d", tier);
    std::printf("\n%-26s", "count");
    for (int tier = 0; tier < 6; ++tier) {
        Frame f;
        std::printf(" %7d", decodeAny(sample, tier, ArriRaw::Video_ITU709, f) ? saturatedDots(f) : -1);
    }
    std::printf("\n");
    return 0;
}
