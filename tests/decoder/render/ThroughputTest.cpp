// Megapixels per second of a 2880x1620 decode per tier, for the record; disabled by default
// (run with --gtest_also_run_disabled_tests --gtest_filter=*Throughput*). Asserts nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "TestRaster.h"
#include "render/Demosaic.h"

using namespace rendertest;

// Renders one synthetic 12-bit packed frame through renderFrame for four output jobs, debayer
// modes 0 to 5 and two thread settings, and prints one line per combination. The frame is built
// once and shared, so the runs differ only in their settings and output planes. A render error
// ends the whole test through the assertion, before that combination is printed.
TEST(DISABLED_Throughput, Decode2880x1620PerTier) {
    const int w = 2880, h = 1620;
    // Codes run from 300 (colour 0, sine at -1) to 1500 (colour 2, sine at +1), well inside 4095,
    // so nothing is clipped.
    auto codes = mosaicOf(
        w, h, CfaLayout::GreenRedBlueGreen,
        [](int c, int x, int y) { return 300 + 200 * c + 800 * (0.5 + 0.5 * std::sin(0.01 * x * (1 + c) + 0.02 * y)); },
        4095);
    SyntheticFile f = makeFile(w, h, 1, codes);
    Planes<std::uint16_t> p(w, h, 0);
    struct Job {
        const char* name;
        int colorSpace, proxy, outW, outH;
    };
    for (Job job : {Job{"LogC AWG", 5, 1, w, h}, Job{"ACES half", 3, 1, w, h}, Job{"HD down-scale", 5, 1, 1920, 1080},
                    Job{"proxy 2", 5, 2, w / 2, h / 2}}) {
        for (int mode = 0; mode <= 5; ++mode) {
            // Proxy jobs run once, at mode 0, and are labelled as binning instead of by demosaic
            // method.
            if (job.proxy > 1 && mode > 0) break;
            for (int threads : {1, 0}) {
                RenderSettings r = settingsFor(f.source, job.colorSpace, mode);
                r.numThreads = threads;
                r.proxyDivisor = job.proxy;
                r.outWidth = job.outW;
                r.outHeight = job.outH;
                double best = 1e9;
                // The fastest repetition is kept, which drops runs slowed by other load.
                for (int rep = 0; rep < (threads == 1 ? 2 : 5); ++rep) {
                    ArriRaw::ErrorValue e;
                    if (job.colorSpace == 3) {
                        // The planes are allocated and filled before the clock starts, so only
                        // renderFrame is timed.
                        Planes<half> hp(job.outW, job.outH, half(0));
                        const auto t1 = std::chrono::steady_clock::now();
                        e = renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), hp.view);
                        best = std::min(best,
                                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
                    } else {
                        Planes<std::uint16_t> q(job.outW, job.outH, 0);
                        const auto t1 = std::chrono::steady_clock::now();
                        e = renderFrame(f.source, r, f.bytes.data(), f.bytes.size(), q.view);
                        best = std::min(best,
                                        std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count());
                    }
                    ASSERT_FALSE(e);
                }
                // The rate counts source pixels, even for smaller outputs: 4,665,600 pixels in 0.1
                // s prints 46.7 MP/s.
                std::printf("%-14s mode %d %-46s %s: %7.1f MP/s (%.1f ms)\n", job.name, mode,
                            job.proxy > 1 ? "binning" : demosaicMethodFor(mode).name,
                            threads == 1 ? "1 thread   " : "all threads", w * double(h) / best / 1e6, best * 1e3);
            }
        }
    }
}
