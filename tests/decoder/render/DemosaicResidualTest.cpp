// The residual interpolation's row-by-row passes against its whole-plane twin, to the bit: every
// CFA layout, margins and sizes down to the least that replaces anything, rows longer than the
// buffer is wide, and values that put the passes' shortcuts to the test (signed zeros, planes of
// nothing but zeros, negative values, exact ties, a flat plane).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "render/demosaic/DemosaicResidual.h"
#include "render/demosaic/DemosaicResidualReference.h"

using namespace ArriRaw;
using namespace ArriRaw::render;

namespace {

enum class Values { Smooth, SignedZeros, Zeros, Ties, Flat };

float valueAt(Values kind, unsigned& seed) {
    seed = seed * 1664525u + 1013904223u;
    const float u = float(seed >> 8) / float(1u << 24);
    switch (kind) {
    case Values::Smooth: return 0.2f + 0.8f * u;
    case Values::SignedZeros: return u < 0.3f ? 0.0f : u < 0.6f ? -0.0f : u - 0.6f;
    case Values::Zeros: return u < 0.5f ? 0.0f : -0.0f;  // every sum and product zero, its sign kept
    case Values::Ties: return float(int(u * 4.0f) - 1) * 0.25f;  // -0.25, 0, 0.25, 0.5
    case Values::Flat: return 0.5f;
    }
    return 0.0f;
}

struct Case {
    int W, H, extraStride, m;
    Values values;
};

} // namespace

TEST(DemosaicResidual, RowByRowPassesMatchTheWholePlaneTwinToTheBit) {
    constexpr int least = 2 * residualReach + 1;  // from this size on something is replaced
    const Case cases[] = {
        {53, 41, 0, 11, Values::Smooth},
        {290, 37, 5, 11, Values::Smooth},
        {2 * 11 + least, 2 * 11 + least, 0, 11, Values::Smooth},
        {2 * 11 + least - 1, 60, 0, 11, Values::Smooth},  // too narrow: nothing changes
        {least, least, 0, 0, Values::Smooth},
        {least + 3, least + 2, 3, 1, Values::SignedZeros},
        {61, 47, 2, 4, Values::SignedZeros},
        {45, 43, 1, 11, Values::Zeros},
        {48, 52, 0, 3, Values::Ties},
        {40, 40, 1, 2, Values::Flat},
    };
    unsigned seed = 7;
    for (const Case& c : cases)
        for (int layout = 0; layout < 4; ++layout) {
            CfaPhase cfa;
            cfa.greenParity = layout & 1;
            cfa.rowColor[0] = (layout & 2) ? Blue : Red;
            cfa.rowColor[1] = 2 - cfa.rowColor[0];
            const std::ptrdiff_t s = c.W + c.extraStride, n = s * c.H;
            // rgb and the seven work planes; the work planes hold stale values, as between tiles.
            std::vector<float> want(10 * std::size_t(n));
            for (float& v : want) v = valueAt(c.values, seed);
            std::vector<float> got = want;
            const auto run = [&](std::vector<float>& planes, bool reference) {
                float* rgb[3] = {planes.data(), planes.data() + n, planes.data() + 2 * n};
                float* work[7];
                for (int k = 0; k < 7; ++k) work[k] = planes.data() + (3 + k) * n;
                if (reference)
                    blendResidualInterpolationReference(cfa, c.W, c.H, s, rgb, work, c.m, 0.5f);
                else
                    blendResidualInterpolation(cfa, c.W, c.H, s, rgb, work, c.m, 0.5f);
            };
            run(want, true);
            run(got, false);
            EXPECT_EQ(std::memcmp(want.data(), got.data(), 3 * std::size_t(n) * sizeof(float)), 0)
                << c.W << "x" << c.H << " stride " << s << " margin " << c.m << " values " << int(c.values)
                << " layout " << layout;
        }
}
