// Clipped highlights through the whole renderer: fully clipped areas are neutral, a lamp that
// clips one channel keeps its hue, a light clipping channel after channel stays neutral and
// never darkens, nothing changes away from clipped samples, and the sample's sun has no
// saturated dots round its rim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "make/SampleScene.h"
#include "TestRaster.h"
#include "render/demosaic/Demosaic.h"
#include "render/HighlightReconstruction.h"
#include "render/RenderPipeline.h"

using namespace rendertest;

namespace {

constexpr int sceneWidth = 288, sceneHeight = 160;

struct FileCase {
    const char* name;
    int dataType, dataSpace;
    std::optional<int> black;
    bool matrixFromKelvin;  // the per-CCT fallback instead of the header's (identity) matrix
};

const FileCase fileCases[] = {
    {"12-bit packed", 1, 0, std::nullopt, false},
    {"16-bit, black 4096, matrix from 5600 K", 4, 0, 4096, true},
    {"log-coded 12-bit", 1, 1, std::nullopt, false},
};

// A linear camera-native scene written as the file writer writes it, white balance on the
// source as the front end passes it.
SyntheticFile fileOf(const ArriRaw::LinearRgbImage& scene, const FileCase& fc,
                     std::array<float, 3> whiteBalance = ArriRaw::highlightWhiteBalance) {
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = scene.width;
    fileFields.height = scene.height;
    fileFields.dataType = fc.dataType;
    fileFields.dataSpace = fc.dataSpace;
    fileFields.blackLevel = fc.black;
    fileFields.whiteBalanceFactors = whiteBalance;
    SyntheticFile f = makeFile(scene.width, scene.height, fc.dataType, ArriRaw::mosaicFromLinearRgb(fileFields, scene).codes);
    f.source.dataSpace = fc.dataSpace;
    if (fc.black) f.source.blackLevel = float(*fc.black);
    for (int c = 0; c < 3; ++c) f.source.whiteBalance[c] = whiteBalance[c];
    f.source.hasColorMatrix = !fc.matrixFromKelvin;
    return f;
}

template <class T>
Planes<T> render(const SyntheticFile& f, RenderSettings r, bool highlights = true) {
    r.numThreads = 4;
    Planes<T> p(r.outWidth, r.outHeight, T(0));
    RenderOptions o;
    o.highlightHandling = highlights;
    EXPECT_FALSE(renderFrameWithOptions(f.source, r, f.bytes.data(), f.bytes.size(), p.view, o));
    return p;
}

template <class T>
std::array<double, 3> pixel(const Planes<T>& p, int x, int y) {
    return {double(p.at(0, x, y)), double(p.at(1, x, y)), double(p.at(2, x, y))};
}

// Mean colour of the pixels at distance [r0, r1) from (cx, cy).
template <class T>
std::array<double, 3> ringMean(const Planes<T>& p, double cx, double cy, double r0, double r1) {
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < r0 || d >= r1) continue;
            for (int c = 0; c < 3; ++c) sum[c] += pixel(p, x, y)[c];
            ++n;
        }
    for (double& s : sum) s /= n;
    return sum;
}

// Hue angle of linear RGB on the RGB hexagon, degrees.
double hue(const std::array<double, 3>& v) {
    return std::atan2(std::sqrt(3.0) / 2 * (v[1] - v[2]), v[0] - 0.5 * (v[1] + v[2])) * 180 / 3.14159265358979;
}

bool isVideo(int colorSpace) {
    return colorSpace == 0 || colorSpace == 2 || colorSpace == 7 || colorSpace >= 10;
}

} // namespace

TEST(HighlightClipped, FullyClippedDiscsAreNeutralInLogAndLinearSpacesAndWhiteInVideo) {
    // White balance 1.6, 1, 1.3 scales the three clipped levels apart: left alone, the discs
    // come out magenta (LogC 1.000, 0.954, 0.982; ACES 51, 37, 47).
    const auto scene = ArriRaw::makeScene(ArriRaw::Scene::Highlights, sceneWidth, sceneHeight);
    for (const FileCase& fc : fileCases) {
        const SyntheticFile f = fileOf(scene, fc);
        // Every tier, and the proxy that bins the mosaic instead.
        for (int job = 0; job <= 6; ++job)
            for (int cs = 0; cs <= 12; ++cs) {
                const int mode = std::min(job, 5), proxy = job == 6 ? 2 : 1;
                RenderSettings r = settingsFor(f.source, cs, mode);
                r.proxyDivisor = proxy;
                r.outWidth = sceneWidth / proxy;
                r.outHeight = sceneHeight / proxy;
                const Planes<std::uint16_t> q = cs == 3 ? Planes<std::uint16_t>(1, 1, 0) : render<std::uint16_t>(f, r);
                const Planes<half> h = cs == 3 ? render<half>(f, r) : Planes<half>(1, 1, half(0));
                for (const auto& disc : ArriRaw::highlightDiscs) {
                    const double cx = disc.cx * r.outWidth, cy = disc.cy * r.outHeight, radius = disc.radius * r.outHeight;
                    for (int y = int(cy - radius); y <= int(cy + radius); ++y)
                        for (int x = int(cx - radius); x <= int(cx + radius); ++x) {
                            if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) > 0.5 * radius) continue;
                            const auto v = cs == 3 ? pixel(h, x, y) : pixel(q, x, y);
                            const double lo = *std::min_element(v.begin(), v.end());
                            const double hi = *std::max_element(v.begin(), v.end());
                            if (isVideo(cs))
                                ASSERT_GE(lo, 0.99 * 65535) << fc.name << ", mode " << mode << ", proxy " << proxy
                                                            << ", colour space " << cs;
                            else
                                ASSERT_LE(hi, 1.01 * lo) << fc.name << ", mode " << mode << ", proxy " << proxy
                                                          << ", colour space " << cs
                                                          << " at " << x << "," << y << ": " << v[0] << " " << v[1]
                                                          << " " << v[2];
                        }
                }
            }
    }
}

TEST(HighlightClipped, LampsThatClipOneChannelKeepTheHueOfTheirGlow) {
    // The yellow lamp's core clips green (the channel with the smallest gain): left at its
    // clipped level the core turns 8.5 degrees towards orange. The red lamp clips red, whose
    // white-balanced clip is the full-clip level itself: left there its core turns 4 to 5
    // degrees towards pink, and held at that level when rebuilt, 5. Red rebuilt above it from
    // the unclipped green and blue brings the core within 3 degrees.
    struct Lamp {
        const char* name;
        double tolerance;  // degrees
    };
    const Lamp lamps[] = {{"yellow", 2.5}, {"red", 3.5}};
    const SyntheticFile f = fileOf(ArriRaw::makeScene(ArriRaw::Scene::Highlights, sceneWidth, sceneHeight), fileCases[0]);
    for (int mode = 0; mode <= 5; ++mode) {
        const RenderSettings r = settingsFor(f.source, 3, mode);
        const Planes<half> on = render<half>(f, r), off = render<half>(f, r, false);
        for (std::size_t l = 0; l < std::size(lamps); ++l) {
            const auto& lamp = ArriRaw::highlightLamps[l];
            const double cx = lamp.cx * sceneWidth, cy = lamp.cy * sceneHeight;
            auto hueError = [&](const Planes<half>& p) {
                return hue(ringMean(p, cx, cy, 0, 0.5 * lamp.sigma)) -
                       hue(ringMean(p, cx, cy, 1.5 * lamp.sigma, 2 * lamp.sigma));
            };
            EXPECT_LT(std::fabs(hueError(on)), lamps[l].tolerance) << lamps[l].name << " lamp, mode " << mode;
            if (l == 0) {
                EXPECT_GT(std::fabs(hueError(off)), 3 * lamps[l].tolerance) << "the fixture shows no fault";
            } else {
                EXPECT_GT(std::fabs(hueError(off)), lamps[l].tolerance) << "the fixture shows no fault";
            }
        }
    }
}

TEST(HighlightClipped, ANeutralLightClippingChannelAfterChannelStaysNeutralAndNeverDarkens) {
    // A grey light rising towards its centre far past clip: green clips first (gain 1), then
    // blue (1.3), then red (1.6). Rebuilt, every ring stays grey (within 2 % where channels
    // are rebuilt, 1 % once all have clipped), brightness never falls
    // inwards (no step where a channel clips) and nothing exceeds the full-clip level.
    const int w = 96, h = 96;
    ArriRaw::LinearRgbImage scene{w, h, std::vector<float>(std::size_t(w) * h * 3)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = std::hypot(x + 0.5 - w / 2.0, y + 0.5 - h / 2.0);
            const float v = float(120 * std::exp(-d * d / (2 * 16.0 * 16.0)));
            std::fill_n(scene.pixel(x, y), 3, v);
        }
    const SyntheticFile f = fileOf(scene, fileCases[0]);
    const double fullClip = 1.6 * 4079 / 4095 * 0.18 * 800 / 4;  // scene exposure, ACES (identity matrix)
    for (int mode = 0; mode <= 5; ++mode) {
        const Planes<half> p = render<half>(f, settingsFor(f.source, 3, mode));
        double previous = 0;
        for (int x = 4; x <= w / 2; ++x) {  // towards the centre along the middle row
            const auto v = pixel(p, x, h / 2);
            const double lo = *std::min_element(v.begin(), v.end()), hi = *std::max_element(v.begin(), v.end());
            EXPECT_LE(hi, (x <= w / 2 - 20 ? 1.02 : 1.01) * lo)  // red clips from 19.5 out
                << "mode " << mode << ", x " << x << ": " << v[0] << " " << v[1] << " " << v[2];
            EXPECT_LE(hi, fullClip * 1.001) << "mode " << mode << ", x " << x;
            EXPECT_GE(hi, previous * 0.995) << "mode " << mode << ", x " << x;
            previous = hi;
        }
        EXPECT_NEAR(pixel(p, w / 2, h / 2)[1], fullClip, 0.001 * fullClip) << mode;
    }
}

TEST(HighlightClipped, NothingChangesAwayFromClippedSamples) {
    // One frame just below clip everywhere, one with a clipped patch: with the highlight
    // handling on and off they agree to the bit, the second wherever no clipped sample lies
    // within the tier's halo plus the reconstruction's reach.
    const int w = 120, h = 72;
    for (int clipX : {w + 100, 80}) {
        auto codes = mosaicOf(
            w, h, CfaLayout::GreenRedBlueGreen,
            [&](int c, int x, int y) {
                if (x >= clipX && y < 30) return 5000.0;
                return 1500 + 1400 * std::sin(0.3 * x + c) * std::cos(0.2 * y) + 1194 * ((x + y) % 7 == 0);
            },
            4094 + (clipX < w));
        SyntheticFile f = makeFile(w, h, 1, codes);
        for (int c = 0; c < 3; ++c) f.source.whiteBalance[c] = ArriRaw::highlightWhiteBalance[c];
        for (int mode = 0; mode <= 5; ++mode)
            for (int proxy : {1, 2}) {
                RenderSettings r = settingsFor(f.source, 5, mode);
                r.proxyDivisor = proxy;
                r.outWidth = w / proxy;
                r.outHeight = h / proxy;
                const Planes<std::uint16_t> on = render<std::uint16_t>(f, r), off = render<std::uint16_t>(f, r, false);
                const int reach = demosaicMethodFor(mode).halo + highlightReach;
                for (int c = 0; c < 3; ++c)
                    for (int y = 0; y < r.outHeight; ++y)
                        for (int x = 0; x < r.outWidth; ++x) {
                            const bool far = x * proxy + proxy + reach <= clipX || y * proxy >= 30 + reach;
                            if (!far) continue;
                            ASSERT_EQ(on.at(c, x, y), off.at(c, x, y))
                                << "mode " << mode << ", proxy " << proxy << " at " << x << "," << y;
                        }
            }
    }
}

TEST(HighlightClipped, TheSamplesSunHasNoSaturatedDotsRoundItsRim) {
    // The sample's sun clips red; its rim is a 30:1 edge against the sky. Every tier used to
    // leave dots there with one Rec.709 channel at 1 and another near 0 (53 to 451 pixels).
    const int w = 2880, hgt = 1620;
    const FileCase sample{"sample", 1, 0, std::nullopt, true};
    const SyntheticFile f = fileOf(ari::makeSampleScene(w, hgt), sample, {1, 1, 1});
    for (int mode = 0; mode <= 5; ++mode) {
        RenderSettings r = settingsFor(f.source, 0, mode);
        const int cx = int(0.72 * w), cy = int(0.22 * hgt), side = int(0.05 * w);
        r.crop = {cx - side, cy - side, 2 * side, 2 * side};
        r.outWidth = r.outHeight = 2 * side;
        const Planes<std::uint16_t> p = render<std::uint16_t>(f, r);
        int dots = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const auto v = pixel(p, x, y);
                dots += *std::max_element(v.begin(), v.end()) >= 65535 && *std::min_element(v.begin(), v.end()) < 0.1 * 65535;
            }
        EXPECT_EQ(dots, 0) << "mode " << mode;
    }
}

TEST(HighlightClipped, APhotographWhoseWhitesJustReachTheWhiteLevelDecodesAsWithoutTheHandling) {
    // A few samples at the white level, each the top of a specular's soft peak at the edge of a
    // dark object, as a photograph's whites are: at white balance 1 nothing is rebuilt, and the
    // tiers that follow the edge give colours that the pairs of samples round them hold, so the
    // output (camera native, whose top is the white level) is what it is without the highlight
    // handling. The clip-safe pass used to hold such pixels near its edge-aware estimate (2 to 5
    // values a tier). Bilinear and Malvar fringe across this edge, and are held as before.
    const int w = 96, h = 64;
    const std::pair<int, int> whites[] = {{41, 30}, {41, 12}, {40, 50}};
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen,
        [&](int c, int x, int y) {
            double v = 2200 + 700 * std::sin(0.35 * x + 0.3 * c) * std::cos(0.25 * y) + 400 * std::sin(0.13 * (x + 2 * y));
            for (const auto& [wx, wy] : whites) {
                const double d2 = (x - wx) * (x - wx) + (y - wy) * (y - wy);
                v += (4100 - v) * std::exp(-d2 / 8);
            }
            return x >= whites[0].first + 2 ? (0.08 - 0.02 * c) * v : v;
        },
        4094);
    for (const auto& [x, y] : whites) codes[std::size_t(y) * w + x] = 4095;
    const SyntheticFile f = makeFile(w, h, 1, codes);
    for (int mode = 2; mode <= 5; ++mode) {
        const RenderSettings r = settingsFor(f.source, ArriRaw::SceneLinear_CameraNative, mode);
        const Planes<std::uint16_t> on = render<std::uint16_t>(f, r), off = render<std::uint16_t>(f, r, false);
        int changed = 0;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) changed += on.at(c, x, y) != off.at(c, x, y);
        EXPECT_EQ(changed, 0) << "mode " << mode;
    }
}
