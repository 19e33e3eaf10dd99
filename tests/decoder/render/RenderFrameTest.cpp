// renderFrame as a whole: the caller's planes (stride padding, every sample written), proxy and
// resample sizes and values, and refusal of jobs that break the contract.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <string>

#include "TestRaster.h"
#include "render/RenderPipeline.h"

using namespace rendertest;

namespace {

// Red is 400, green 1000 and blue 1600, all well above black and below clip, so no highlight
// handling comes into play.
SyntheticFile colorPatchFile(int w, int h, int dataType = 1) {
    // Constant red, green and blue samples: every tier and every binning gives the same RGB.
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen, [](int c, int, int) { return 400 + 600 * c; }, 4095);
    return makeFile(w, h, dataType, codes);
}

// Each value is the code less the black level 16, over the range 4095 - 16 = 4079: red is (400 -
// 16) / 4079 = 0.094.
constexpr double patch[3] = {384 / 4079.0, 984 / 4079.0, 1584 / 4079.0};  // colour space 9 values

} // namespace

TEST(RenderFrame, WritesEverySampleOnceAndLeavesRowPaddingAlone) {
    SyntheticFile f = colorPatchFile(46, 30);
    for (int mode : {0, 4, 5}) {
        RenderSettings r = settingsFor(f.source, 9, mode);
        r.numThreads = 3;
        // The NaN fill shows up both kinds of mistake: a sample left unwritten fails the
        // comparison with the patch, and a write into the 5 padding samples of a row removes the
        // NaN expected there.
        Planes<half> p(46, 30, half(std::nanf("")), 5);
        // The returned error converts to true on failure, so a false result means the frame was
        // rendered.
        ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view));
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 46; ++x)
                    ASSERT_NEAR(float(p.at(c, x, y)), patch[c], 1e-3) << c << " " << x << " " << y;
                for (int x = 46; x < 51; ++x) ASSERT_TRUE(std::isnan(float(p.at(c, x, y))));
            }
        // Integers have no NaN, so the marker is 0xBEEF = 48879, far from the expected 6170, 15809
        // and 25449.
        Planes<std::uint16_t> q(46, 30, 0xBEEF, 3);
        ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), q.view));
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < 30; ++y) {
                for (int x = 0; x < 46; ++x) ASSERT_NEAR(q.at(c, x, y), patch[c] * 65535, 1.0);
                for (int x = 46; x < 49; ++x) ASSERT_EQ(q.at(c, x, y), 0xBEEF);
            }
    }
}

TEST(RenderFrame, ProxiesBinTheMosaicAndResamplingFillsAnySize) {
    SyntheticFile f = colorPatchFile(64, 40);
    struct Case {
        int divisor, outW, outH;
    };
    // Binned sizes, a binned frame stretched anamorphically, down- and up-scales of the full frame.
    for (Case k :
         {Case{2, 32, 20}, Case{4, 16, 10}, Case{2, 64, 20}, Case{1, 48, 30}, Case{1, 23, 17}, Case{1, 128, 40}}) {
        RenderSettings r = settingsFor(f.source, 9, 5);
        r.proxyDivisor = k.divisor;
        r.outWidth = k.outW;
        r.outHeight = k.outH;
        // Full sharpening must not show here: a constant picture has no detail for the unsharp
        // mask to raise, and a resampling kernel whose weights sum to 1 returns the same constant.
        // A deviation therefore points to wrong weights or to samples taken from outside the
        // picture.
        r.sharpness = 100;
        r.numThreads = 4;
        Planes<half> p(k.outW, k.outH, half(std::nanf("")));
        ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view)) << k.divisor << " " << k.outW;
        for (int c = 0; c < 3; ++c)
            for (int y = 0; y < k.outH; ++y)
                for (int x = 0; x < k.outW; ++x)
                    ASSERT_NEAR(float(p.at(c, x, y)), patch[c], 1e-3) << k.divisor << " " << k.outW << "x" << k.outH;
    }
}

TEST(RenderFrame, ProxyQuadsAverageTheirOwnSamples) {
    // Each 2x2 quad holds one red, two greens and one blue of its own: the proxy pixel is exactly them.
    const int w = 16, h = 8;
    // Within a quad x / 2 and y / 2 are constant, so only the channel and, for green, the column
    // parity change the code. The two greens of a quad sit in different columns and differ by 4,
    // so a proxy that took just one of them would be off by 2 codes.
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen,
        [](int c, int x, int y) { return 16 + 100 * c + 10 * (x / 2) + 200 * (y / 2) + (c == 1 ? (x & 1) * 4 : 0); },
        4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    RenderSettings r = settingsFor(f.source, 9, 5);
    r.proxyDivisor = 2;
    // The output has exactly the binned size, so no resampling mixes neighbouring quads.
    r.outWidth = w / 2;
    r.outHeight = h / 2;
    Planes<half> p(w / 2, h / 2, half(0));
    ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view));
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x)
            for (int c = 0; c < 3; ++c) {
                // Black is already taken off here. For green in quad (3, 2) this gives 100 + 30 +
                // 400 + 2 = 532, or 0.130 after division by 4079.
                const double code = 100 * c + 10 * x + 200 * y + (c == 1 ? 2 : 0);
                // The relative part of the tolerance allows for half floats, whose 11 significant
                // bits round by up to about 1 part in 2048.
                EXPECT_NEAR(float(p.at(c, x, y)), code / 4079, 2e-4 + code / 4079 / 1000);
            }
}

TEST(RenderFrame, RefusesJobsThatBreakTheContract) {
    SyntheticFile f = colorPatchFile(32, 16);
    const RenderSettings good = settingsFor(f.source);
    Planes<std::uint16_t> p(32, 16, 0);
    struct Bad {
        const char* expect;
        std::function<void(SourceFormat&, RenderSettings&, std::size_t&, OutputPlanes<std::uint16_t>&)> change;
    };
    // The expected numbers follow from the 32x16 job: 512 samples of 12 bits take 768 bytes, and a
    // row of 32 two-byte samples takes 64. With a pixel step of 3 the last sample of a row starts
    // at index 93, so the row needs 94 * 2 = 188 bytes.
    const Bad cases[] = {
        {"image data needs 768 bytes at offset 4096, the file has 4500",
         [](auto&, auto&, auto& n, auto&) { n = 4500; }},
        {"data type 3", [](auto& s, auto&, auto&, auto&) { s.dataType = 3; }},
        {"not inside the 32x16 raster",
         [](auto& s, auto&, auto&, auto&) {
             s.area = {2, 0, 32, 16};
         }},
        {"crop",
         [](auto&, auto& r, auto&, auto&) {
             r.crop = {0, 0, 33, 16};
         }},
        {"planes are 32x16", [](auto&, auto& r, auto&, auto&) { r.outWidth = 30; }},
        {"row stride", [](auto&, auto&, auto&, auto& o) { o.strideBytes = 60; }},
        {"pixel step 0 is below 1", [](auto&, auto&, auto&, auto& o) { o.pixelStep = 0; }},
        {"row stride 64 bytes is below the 188", [](auto&, auto&, auto&, auto& o) { o.pixelStep = 3; }},
        {"colour space 13", [](auto&, auto& r, auto&, auto&) { r.colorSpace = 13; }},
        {"proxy divisor 3", [](auto&, auto& r, auto&, auto&) { r.proxyDivisor = 3; }},
        {"plane 1 is missing", [](auto&, auto&, auto&, auto& o) { o.plane[1] = nullptr; }},
        {"white balance", [](auto& s, auto&, auto&, auto&) { s.whiteBalance[2] = std::nanf(""); }},
    };
    for (const Bad& b : cases) {
        // Each case changes fresh copies, so one broken field can't leak into the next case and
        // hide which check refused the job. The copied planes still point into p.storage, which is
        // why the check after the loop sees a write made by any case.
        SourceFormat s = f.source;
        RenderSettings r = good;
        std::size_t n = f.bytes.size();
        OutputPlanes<std::uint16_t> o = p.view;
        b.change(s, r, n, o);
        const ArriRaw::ErrorValue e = renderFrame(s, r, f.bytes.data(), n, o);
        ASSERT_TRUE(e.isError()) << b.expect;
        EXPECT_NE(std::string(e.message()).find(b.expect), std::string::npos) << e.message();
    }
    for (auto v : p.storage) ASSERT_EQ(v, 0);  // nothing was written
}

TEST(RenderFrame, NoiseBelowBlackStaysFiniteAndSmallInEveryTier) {
    // Codes scattered around the black level (many below it), a clipped patch beside them.
    const int w = 40, h = 30;
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen,
        [](int c, int x, int y) {
            if (x > 30) return 4095.0;
            // The unsigned arithmetic scatters codes over 0 to 29 in a repeatable way, 16 below to
            // 13 above the black level of 16.
            return double((unsigned(x * 7919 + y * 104729 + c * 31) >> 3) % 30);
        },
        4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    for (int mode = 0; mode <= 5; ++mode)
        for (int cs : {3, 9}) {
            Planes<half> p(w, h, half(0));
            ASSERT_FALSE(
                renderFrame(f.source, settingsFor(f.source, cs, mode), f.bytes.data(), f.bytes.size(), p.view));
            for (int c = 0; c < 3; ++c)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const float v = float(p.at(c, x, y));
                        ASSERT_TRUE(std::isfinite(v)) << mode;
                        // Clipping starts at column 31, so the size check stops at column 15,
                        // while the finite check above covers the whole frame. The largest input,
                        // 16 / 4079 * 36 = 0.14 in ACES, leaves about a factor of two for
                        // overshoot in the demosaic.
                        if (x >= 16) continue;  // within a tier's reach of the clipped patch
                        // |code - black| <= 16 of 4079 before the exposure factor 36 of ACES
                        ASSERT_LT(std::fabs(v), cs == 3 ? 0.3f : 0.01f)
                            << "mode " << mode << " colour space " << cs << " at " << x << "," << y;
                    }
        }
}

TEST(RenderFrame, ResamplingKeepsPixelCentresAligned) {
    // A horizontal ramp (linear in x, so demosaic, Lanczos and the unsharp mask all keep it): an
    // output pixel x must show the source at (x + 0.5) * scale - 0.5.
    const int w = 96, h = 24;
    // The highest code is 16 + 200 + 30 * 95 = 3066, below clip, so the ramp stays linear over its
    // full width.
    auto ramp = [](double x) { return 200 + 30 * x; };
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen, [&](int, int x, int) { return 16 + ramp(x); }, 4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    for (int outW : {48, 64, 192}) {  // 2x and 1.5x down, 2x anamorphic up
        RenderSettings r = settingsFor(f.source, 9, 0);
        r.outWidth = outW;
        Planes<half> p(outW, h, half(0));
        ASSERT_FALSE(renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), p.view));
        const double scale = double(w) / outW;
        for (int x = 0; x < outW; ++x) {
            // With 48 output columns the scale is 2 and pixel 10 shows source position 20.5, or
            // 815 / 4079 = 0.200. Leaving out the half-pixel terms would give 20, an error of 15 /
            // 4079 = 0.0037, which the tolerance of 2e-3 catches.
            const double src = (x + 0.5) * scale - 0.5;
            if (src < 8 || src > w - 9) continue;  // the edges fold the kernel
            EXPECT_NEAR(float(p.at(1, x, h / 2)), ramp(src) / 4079, 2e-3) << outW << " " << x;
        }
    }
}

TEST(RenderFrame, RandomJobsEitherRenderOrAreRefused) {
    // Random jobs on random bytes, half of them valid and the rest with one field broken: each
    // renders or returns an error, and never reads outside the file or writes outside the planes
    // (the sanitizer build checks that).
    std::mt19937 rng(2024);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    int rendered = 0;
    for (int trial = 0; trial < 300; ++trial) {
        SourceFormat s;
        s.rasterWidth = pick(1, 20) * 2;
        s.rasterHeight = pick(2, 40);
        s.dataType = std::array{1, 2, 4}[pick(0, 2)];
        s.dataSpace = pick(0, 1);
        s.dataOffset = std::uint64_t(pick(0, 64));
        s.cfa = pick(0, 1) ? CfaLayout::GreenRedBlueGreen : CfaLayout::GreenBlueRedGreen;
        const int aw = pick(2, s.rasterWidth), ah = pick(2, s.rasterHeight);
        s.area = {pick(0, s.rasterWidth - aw), pick(0, s.rasterHeight - ah), aw, ah};
        s.blackLevel = s.dataType == 4 ? 256 : 16;
        s.whiteLevel = s.dataType == 4 ? 65535 : 4095;
        s.hasColorMatrix = pick(0, 1) == 1;
        RenderSettings r;
        r.debayerMode = pick(0, 5);
        r.colorSpace = pick(0, 12);
        r.exposureIndex = std::array{160, 800, 3200, 12800}[pick(0, 3)];
        r.sharpness = pick(1, 100);
        const int cw = pick(1, aw), ch = pick(1, ah);
        r.crop = {pick(0, aw - cw), pick(0, ah - ch), cw, ch};
        r.proxyDivisor = std::array{1, 1, 2, 4}[pick(0, 3)];
        const int ww = std::max(1, cw / r.proxyDivisor), wh = std::max(1, ch / r.proxyDivisor);
        r.outWidth = pick(0, 2) ? ww : pick(std::max(1, ww / 4), ww * 3);
        r.outHeight = pick(0, 2) ? wh : pick(std::max(1, wh / 4), wh * 3);
        r.numThreads = pick(0, 3);
        std::size_t bytes = std::size_t(s.dataOffset) + std::size_t(s.rasterWidth) * s.rasterHeight * 2;
        if (s.dataType == 1)  // 12 bits a sample, in whole 32-bit words
            bytes = std::size_t(s.dataOffset) + (std::size_t(s.rasterWidth) * s.rasterHeight * 3 / 2 + 3) / 4 * 4;
        int pw = r.outWidth, ph = r.outHeight;
        if (trial % 2) {  // break one thing
            switch (pick(0, 7)) {
                case 0: bytes -= std::size_t(pick(1, 7)); break;
                case 1: s.area.x += pick(1, 5); break;
                case 2: r.crop.width += pick(1, 5); break;
                case 3: pw += pick(-1, 1) * 2 - 1; break;
                case 4: s.dataType = pick(0, 1) ? 3 : 0; break;
                case 5: r.outWidth *= 20; break;
                case 6: r.proxyDivisor = 3; break;
                case 7: s.rasterWidth += 1; break;
            }
        }
        std::vector<std::uint8_t> file(bytes);
        for (auto& b : file) b = std::uint8_t(rng());
        Planes<std::uint16_t> p(std::max(pw, 1), std::max(ph, 1), 0, pick(0, 3));
        p.view.width = pw;
        if (!renderFrame(s, r, file.data(), file.size(), p.view)) ++rendered;
    }
    EXPECT_GT(rendered, 100);  // the valid half went all the way through
}
