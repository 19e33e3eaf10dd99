// The debayer tiers: every fast kernel against its scalar reference twin on odd tiles, the whole
// renderer on odd tile grids and 1, 3 and 4 threads against the untiled reference, and each tier's
// reconstruction of smooth colour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "TestRaster.h"
#include "render/demosaic/Demosaic.h"
#include "render/demosaic/DemosaicPlaneRows.h"
#include "render/RenderPipeline.h"

using namespace rendertest;

namespace {

// Detail at every scale: blobs, a hard edge, fine stripes and per-sample noise (in 12-bit codes),
// a disc where every sample clips and a corner where red alone clips.
double busyScene(int c, int x, int y) {
    const unsigned h = (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(c) * 83492791u);
    const double noise = double(h % 1000) / 1000.0 - 0.5;
    double v = 600 + 400 * std::sin(0.21 * x + 1.3 * c) * std::cos(0.13 * y - 0.7 * c);
    if (x + 2 * y > 70) v += 900 - 200 * c;
    if (y > 30 && y < 40) v += (x % 3 == 0) ? 500 : 0;
    if ((x - 20) * (x - 20) + (y - 44) * (y - 44) < 60 || (c == 0 && x > 58 && y < 12)) v = 5000;
    return v + 30 * noise;
}

std::vector<float> randomMosaic(int w, int h, unsigned seed) {
    std::vector<float> m(std::size_t(w) * h);
    unsigned s = seed;
    for (std::size_t i = 0; i < m.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        const int x = int(i % w), y = int(i / w);
        m[i] = float(0.3 + 0.2 * std::sin(0.4 * x) * std::cos(0.3 * y) + double(s >> 8) / double(1u << 24) * 0.2);
    }
    return m;
}

} // namespace

// Tiles of odd sizes at odd offsets; and tiles whose buffers are as wide as the AVX2 kernels'
// fixed row pitch, and a column wider (run at the buffer's own stride).
TEST(Demosaic, FastKernelsMatchTheirTwinsOnOddTiles) {
    for (int mode = 0; mode <= 5; ++mode)
        for (const bool wide : {false, true}) {
            const DemosaicMethod& method = demosaicMethodFor(mode);
            const int h = method.halo, pitchWide = laneRowPitch - 2 * h;
            const int W = wide ? pitchWide + 1 : 53, H = wide ? 5 : 41;
            std::vector<Rect> tiles;  // output regions, each given its own halo
            if (wide)
                tiles = {{0, 0, pitchWide, 3}, {pitchWide, 0, 1, 3}, {0, 3, W, 2}};
            else
                for (int ty = 0; ty < H; ty += 13)
                    for (int tx = 0; tx < W; tx += 11) tiles.push_back({tx, ty, std::min(11, W - tx), std::min(13, H - ty)});
            const int bw = W + 2 * h, bh = H + 2 * h;
            const std::vector<float> mosaic = randomMosaic(bw, bh, 11u + unsigned(mode));
            for (int layout = 0; layout < 4; ++layout) {
                CfaPhase phase;
                phase.greenParity = layout & 1;
                phase.rowColor[0] = (layout & 2) ? Blue : Red;
                phase.rowColor[1] = 2 - phase.rowColor[0];
                MosaicView all{mosaic.data(), bw, bw, bh, phase};
                std::vector<float> want(3 * std::size_t(W) * H);
                RgbView wantView{{want.data(), want.data() + W * H, want.data() + 2 * W * H}, W, W, H};
                DemosaicScratch scratch;
                method.reference(all, h, wantView, scratch);
                // The variant this CPU runs and the baseline one, each checked on its own.
                for (const bool baseline : {false, true}) {
                    const DemosaicKernel kernel = baseline ? method.baseline : method.fast;
                    std::vector<float> got(want.size(), -1.0f);
                    for (const Rect& t : tiles) {
                        MosaicView tile{mosaic.data() + t.y * bw + t.x, bw, t.width + 2 * h, t.height + 2 * h,
                                        phase.shifted(t.x, t.y)};
                        const std::size_t at = std::size_t(t.y) * W + t.x;
                        RgbView o{{got.data() + at, got.data() + W * H + at, got.data() + 2 * W * H + at},
                                  W,
                                  t.width,
                                  t.height};
                        kernel(tile, h, o, scratch);
                    }
                    ASSERT_EQ(std::memcmp(want.data(), got.data(), want.size() * sizeof(float)), 0)
                        << "mode " << mode << " (" << method.name << (baseline ? ", baseline" : "") << "), layout "
                        << layout << (wide ? ", wide" : "");
                }
            }
        }
}

TEST(Demosaic, FramesAreIdenticalOnAnyTileGridAndThreadCount) {
    const int rw = 74, rh = 58;
    const CfaLayout layout = CfaLayout::GreenBlueRedGreen;
    auto codes = mosaicOf(rw, rh, layout, busyScene, 4095);
    SyntheticFile f = makeFile(rw, rh, 1, codes);
    f.source.cfa = layout;
    f.source.area = {3, 1, 69, 55};  // odd offsets shift the Bayer phase
    const float whiteBalance[3] = {1.6f, 1.0f, 1.3f};  // clipped samples are rebuilt apart
    std::copy(whiteBalance, whiteBalance + 3, f.source.whiteBalance);
    for (int mode = 0; mode <= 5; ++mode) {
        RenderSettings r = settingsFor(f.source, 5, mode);
        r.crop = {1, 2, 63, 49};
        r.outWidth = 63;
        r.outHeight = 49;
        for (bool resampled : {false, true}) {
            if (resampled) {
                r.outWidth = 48;  // down-scale across, anamorphic-style up-scale down the frame
                r.outHeight = 60;
            }
            Planes<std::uint16_t> want(r.outWidth, r.outHeight, 0);
            RenderOptions reference;
            reference.referenceKernels = true;
            reference.tileWidth = r.outWidth;
            reference.tileHeight = r.outHeight;
            ASSERT_FALSE(renderFrameWithOptions(f.source, r, f.bytes.data(), f.bytes.size(), want.view, reference));
            for (int threads : {1, 3, 4})
                for (auto [tw, th] : {std::pair{37, 29}, std::pair{16, 7}, std::pair{0, 0}}) {
                    r.numThreads = threads;
                    RenderOptions o;
                    o.tileWidth = tw;
                    o.tileHeight = th;
                    Planes<std::uint16_t> got(r.outWidth, r.outHeight, 0);
                    ASSERT_FALSE(renderFrameWithOptions(f.source, r, f.bytes.data(), f.bytes.size(), got.view, o));
                    ASSERT_EQ(got.storage, want.storage) << "mode " << mode << ", " << threads << " threads, tiles "
                                                         << tw << "x" << th << (resampled ? ", resampled" : "");
                }
        }
    }
}

TEST(Demosaic, EveryTierReconstructsASmoothColorGradient) {
    // 16-bit linear ramps of different slope per colour; the interior must come back closely.
    const int w = 64, h = 48;
    auto scene = [](int c, int x, int y) {
        const double r = 4000 + 120 * x + 40 * y, g = 9000 + 60 * x + 90 * y, b = 3000 + 30 * x + 150 * y;
        return 256 + (c == 0 ? r : c == 1 ? g : b);
    };
    for (CfaLayout layout : {CfaLayout::GreenRedBlueGreen, CfaLayout::GreenBlueRedGreen}) {
        auto codes = mosaicOf(w, h, layout, scene, 65535);
        SyntheticFile f = makeFile(w, h, 4, codes);
        f.source.cfa = layout;
        for (int mode = 0; mode <= 5; ++mode) {
            Planes<half> p(w, h, half(0));
            ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 9, mode), f.bytes.data(), f.bytes.size(), p.view));
            double worst = 0;
            for (int y = 12; y < h - 12; ++y)
                for (int x = 12; x < w - 12; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const double truth = (scene(c, x, y) - 256) / (65535.0 - 256);
                        worst = std::max(worst, std::fabs(double(p.at(c, x, y)) - truth) / truth);
                    }
            EXPECT_LT(worst, 0.001) << "mode " << mode << ", layout " << int(layout);
        }
    }
}

namespace {

// Smooth value noise over a lattice of `cell` samples.
double valueNoise(double x, double y, double cell, unsigned seed) {
    auto lattice = [&](int i, int j) {
        unsigned h = unsigned(i) * 374761393u + unsigned(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
    };
    const double fx = x / cell, fy = y / cell;
    const int i = int(std::floor(fx)), j = int(std::floor(fy));
    double u = fx - i, v = fy - j;
    u = u * u * (3 - 2 * u);
    v = v * v * (3 - 2 * v);
    return (lattice(i, j) * (1 - u) + lattice(i + 1, j) * u) * (1 - v) +
           (lattice(i, j + 1) * (1 - u) + lattice(i + 1, j + 1) * u) * v;
}

// Two scenes in 16-bit codes: geometric detail (zone plate, stripes, edges, a colour edge) and a
// textured one (multi-scale noise luminance, slowly varying chroma), both with colours that vary
// together as in natural images.
double geometricScene(int c, int x, int y) {
    const double cx = x - 80, cy = y - 60, r2 = cx * cx + cy * cy;
    double v = 0.35 + 0.25 * std::cos(r2 * 0.0035);
    if (x > 2 * y) v = 0.25;
    if (y > 90) v = (x / 3) % 2 ? 0.6 : 0.2;
    const double tint[3] = {0.9, 1.0, 0.7}, other[3] = {0.5, 0.9, 1.0};
    return 256 + 60000 * v * (x > 130 - y ? tint[c] : other[c]);
}

double texturedScene(int c, int x, int y) {
    double l = 0;
    for (int o = 0; o < 5; ++o) l += valueNoise(x, y, 24.0 / (1 << o), 17u + unsigned(o)) / (1 << o);
    const double chroma = 0.6 + 0.5 * valueNoise(x, y, 30, 91u + unsigned(c));
    return 256 + 30000 * l * chroma;
}

} // namespace

TEST(Demosaic, NoTierFallsBelowBilinearOnDetail) {
    // PSNR against the truth in linear light, borders left out.
    const int w = 160, h = 120;
    for (bool geometric : {true, false}) {
        const auto scene = geometric ? geometricScene : texturedScene;
        auto codes = mosaicOf(w, h, CfaLayout::GreenRedBlueGreen, scene, 65535);
        SyntheticFile f = makeFile(w, h, 4, codes);
        double psnr[6];
        for (int mode = 0; mode <= 5; ++mode) {
            Planes<half> p(w, h, half(0));
            ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 9, mode), f.bytes.data(), f.bytes.size(), p.view));
            double se = 0;
            int n = 0;
            for (int y = 8; y < h - 8; ++y)
                for (int x = 8; x < w - 8; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const double d = double(p.at(c, x, y)) - (scene(c, x, y) - 256) / (65535.0 - 256);
                        se += d * d;
                        ++n;
                    }
            psnr[mode] = 10 * std::log10(1.0 / (se / n));
            std::printf("debayer mode %d (%s): %.2f dB\n", mode, demosaicMethodFor(mode).name, psnr[mode]);
        }
        for (int mode = 1; mode <= 5; ++mode) EXPECT_GT(psnr[mode], psnr[0]) << mode;
        if (geometric) {
            EXPECT_GT(psnr[4], psnr[1]);  // on smooth texture the linear filter is as good
        }
        EXPECT_GT(psnr[5], psnr[4] + 0.5);
    }
}

TEST(Demosaic, ZonePlateLowFrequenciesComeBackWithoutZipperOrColorFringes) {
    // A neutral zone plate reaching the Nyquist frequency at the frame's inscribed circle. Where
    // its local frequency is below an eighth of Nyquist every tier must return the grey it was
    // given: no colour (R, G and B apart), no error alternating from pixel to pixel (zipper). The
    // bounds leave room for the curvature error every interpolator makes there (bilinear 0.006,
    // the others 0.001-0.002); a wrong direction or phase shows at the signal's amplitude, 0.08.
    const int w = 256, h = 256;
    const double k = 3.14159265358979 / 256;  // local frequency k r / pi cycles per sample
    auto plate = [&](double x, double y) {
        const double cx = x - 128, cy = y - 128;
        return 0.1 + 0.08 * std::cos(k * (cx * cx + cy * cy));
    };
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen, [&](int, int x, int y) { return 256 + 65279 * plate(x, y); }, 65535);
    SyntheticFile f = makeFile(w, h, 4, codes);
    for (int mode = 0; mode <= 5; ++mode) {
        Planes<half> p(w, h, half(0));
        ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 9, mode), f.bytes.data(), f.bytes.size(), p.view));
        double color = 0, zipper = 0;
        for (int y = 96; y < 160; ++y)
            for (int x = 96; x < 160; ++x) {
                if ((x - 128) * (x - 128) + (y - 128) * (y - 128) > 16 * 16) continue;  // a quarter of Nyquist
                const double r = p.at(0, x, y), g = p.at(1, x, y), b = p.at(2, x, y);
                color = std::max({color, std::fabs(r - g), std::fabs(b - g)});
                for (int c = 0; c < 3; ++c) {
                    auto error = [&](int u, int v) { return double(p.at(c, u, v)) - plate(u, v); };
                    const double alternating = std::max(std::fabs(error(x, y) - 0.5 * (error(x - 1, y) + error(x + 1, y))),
                                                        std::fabs(error(x, y) - 0.5 * (error(x, y - 1) + error(x, y + 1))));
                    zipper = std::max(zipper, alternating);
                }
            }
        std::printf("debayer mode %d: colour %.5f, zipper %.5f\n", mode, color, zipper);
        const double bound = mode == 0 ? 0.008 : 0.003;  // of a 0.16 peak-to-peak signal
        EXPECT_LT(color, bound) << "mode " << mode;
        EXPECT_LT(zipper, bound) << "mode " << mode;
    }
}

TEST(Demosaic, SaturatedColorsDoNotAmplifyNoise) {
    // A red light: red at half scale, green and blue near black with a few codes of noise (sd
    // 0.0006). Red rebuilt from ratios to green would carry green's noise times the ratio (250x
    // here, sd 0.15); colour differences in the square-root domain carry it times the ratio's
    // square root (about 13x).
    const int w = 64, h = 48;
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen,
        [](int c, int x, int y) {
            const double noise = double((unsigned(x * 7919 + y * 104729 + c * 31) >> 3) % 9) - 4;
            return 16 + 4095 * (c == 0 ? 0.5 : 0.002) + noise;
        },
        4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    for (int mode = 0; mode <= 5; ++mode) {
        Planes<half> p(w, h, half(0));
        ASSERT_FALSE(renderFrame(f.source, settingsFor(f.source, 9, mode), f.bytes.data(), f.bytes.size(), p.view));
        double sum = 0, sq = 0;
        int n = 0;
        for (int y = 16; y < 32; ++y)
            for (int x = 16; x < 48; ++x) {
                const double v = p.at(0, x, y);
                sum += v;
                sq += v * v;
                ++n;
            }
        const double mean = sum / n, sd = std::sqrt(std::max(0.0, sq / n - mean * mean));
        EXPECT_NEAR(mean, 0.5 * 4095 / 4079, 0.01) << mode;
        EXPECT_LT(sd, 0.015) << "mode " << mode;
    }
}
