#include "render/HighlightReconstruction.h"

#include <algorithm>
#include <cmath>

#include "render/ClipBox.h"

namespace ArriRaw::render {
namespace {

// Ratios are learnt from samples of the same colour up to 2 * learnSteps away, each of which
// reads its own 3x3.
constexpr int learnSteps = (highlightReach - 1) / 4;
static_assert(4 * learnSteps + 1 == highlightReach);

// Learnt ratios are those of samples whose other colour is above noise, and at most this.
constexpr float minimumMean = 1e-4f, maximumRatio = 64.0f;
// A learnt ratio counts this much weight (one sample halfway to clip counts 0.25) for 1, the
// neutral ratio after white balance.
constexpr float priorWeight = 0.5f;

// The other two colours of a sample of colour c, in slots 0 and 1 (colour order).
int slotOf(int c, int other) noexcept {
    return other < c ? other : other - 1;
}
int otherColor(int c, int slot) noexcept {
    return slot < c ? slot : slot + 1;
}

struct Neighbours {
    float sum[2] = {0, 0};  // of the unclipped samples of each other colour in the 3x3
    int unclipped[2] = {0, 0}, clipped[2] = {0, 0};
};

// The 3x3 of a Bayer mosaic: a green sample has one colour left and right and the other above
// and below, a red or blue one green orthogonally and the other colour diagonally. Each slot's
// samples are summed in the order of a scan of the 3x3, row by row.
Neighbours neighboursOf(const MosaicView& in, const std::uint8_t* mask, int x, int y, int c) noexcept {
    const std::ptrdiff_t s = in.stride, i = y * s + x;
    const float* m = in.data + i;
    const std::uint8_t* k = mask + i;
    Neighbours n;
    auto add = [&](int a, std::ptrdiff_t o) {
        if (k[o]) {
            ++n.clipped[a];
        } else {
            n.sum[a] += m[o];
            ++n.unclipped[a];
        }
    };
    if (c == Green) {
        const int v = slotOf(c, in.cfa.colorAt(x, y + 1)), h = 1 - v;
        add(v, -s);
        add(h, -1);
        add(h, 1);
        add(v, s);
    } else {
        const int g = slotOf(c, Green), d = 1 - g;
        add(d, -s - 1);
        add(g, -s);
        add(d, -s + 1);
        add(g, -1);
        add(g, 1);
        add(d, s - 1);
        add(g, s);
        add(d, s + 1);
    }
    return n;
}

// The learnt ratios of each other colour (slots 0 and 1): weighted ratios and their weights per
// learning sample, and their sums along rows.
struct RatioPlanes {
    float* num[2];
    float* den[2];
    float* rowNum[2];
    float* rowDen[2];
};

// Learning samples where `need` is set in box b: unclipped, with every sample of the other colour
// in their 3x3 unclipped; each gives its ratio to that colour's mean there, weighted by how close
// it is to clipping (squared), so that a sample counts little where the window's edge reaches it.
void learnRatios(const MosaicView& in, const std::uint8_t* mask, const std::uint8_t* need, const ClipLevels& levels,
                 const ClipBox& b, const RatioPlanes& p) noexcept {
    const float* m = in.data;
    for (int y = b.y0; y < b.y1; ++y)
        forEachSet(need + y * in.stride, b.x0, b.x1, [&](int x) {
            const std::ptrdiff_t i = y * in.stride + x;
            p.num[0][i] = p.num[1][i] = p.den[0][i] = p.den[1][i] = 0;
            if (mask[i]) return;
            const int c = in.cfa.colorAt(x, y);
            const Neighbours nb = neighboursOf(in, mask, x, y, c);
            const float closeness = std::clamp(m[i] / levels.channel[c], 0.0f, 1.0f);
            for (int a = 0; a < 2; ++a) {
                if (nb.clipped[a] != 0 || nb.unclipped[a] == 0) continue;
                const float mean = nb.sum[a] / float(nb.unclipped[a]);
                if (!(mean > minimumMean)) continue;
                const float w = closeness * closeness;
                p.num[a][i] = w * std::min(m[i] / mean, maximumRatio);
                p.den[a][i] = w;
            }
        });
}

// Sums over the same colour's samples (2 apart) along rows, where `need` is set in box b.
void sumRatiosAlongRows(std::ptrdiff_t s, const std::uint8_t* need, const ClipBox& b, const RatioPlanes& p) noexcept {
    for (int y = b.y0; y < b.y1; ++y)
        forEachSet(need + y * s, b.x0, b.x1, [&](int x) {
            const std::ptrdiff_t i = y * s + x;
            for (int a = 0; a < 2; ++a) {
                float sn = 0, sd = 0;
                for (int t = -learnSteps; t <= learnSteps; ++t) {
                    sn += p.num[a][i + 2 * t];
                    sd += p.den[a][i + 2 * t];
                }
                p.rowNum[a][i] = sn;
                p.rowDen[a][i] = sd;
            }
        });
}

// Whether a sample of colour c at (x, y) has a clipped sample of its own colour next to it (2
// along its row or column, and for green 1 diagonally): a lone clipped sample is the tip of a
// peak that only just reached its clip.
bool ownColourClippedNear(const MosaicView& in, const std::uint8_t* mask, int x, int y, int c) noexcept {
    const std::ptrdiff_t s = in.stride;
    const std::uint8_t* k = mask + y * s + x;
    if (k[-2] | k[2] | k[-2 * s] | k[2 * s]) return true;
    return c == Green && (k[-s - 1] | k[-s + 1] | k[s - 1] | k[s + 1]);
}

// The clipped sample at (x, y) rebuilt from the other colours round it and the ratios learnt
// there (the row sums, summed down the columns here).
float rebuildSample(const MosaicView& in, const std::uint8_t* mask, const ClipLevels& levels, const RatioPlanes& p,
                    int x, int y) noexcept {
    const std::ptrdiff_t s = in.stride, i = y * s + x;
    const int c = in.cfa.colorAt(x, y);
    const Neighbours nb = neighboursOf(in, mask, x, y, c);
    // Each other colour's estimate counts by the share of its samples that did not clip; its
    // clipped samples count at their clipped level, a lower bound (leaving them out would leave
    // the dimmer side of a gradient).
    float estimate = 0, weights = 0, fullyClipped = 1;
    // Only colours none of whose samples here clipped tell how far above the full-clip level this
    // one goes (a clipped sample is a lower bound, and a ratio times it no more): both must, or
    // the rim of a fully clipped core takes a tint.
    float rise = 0, vouched = 0;
    int unclippedColours = 0;
    for (int a = 0; a < 2; ++a) {
        const int total = nb.clipped[a] + nb.unclipped[a];
        fullyClipped *= float(nb.clipped[a]) / float(total);
        if (nb.unclipped[a] == 0) continue;
        float sn = 0, sd = 0;
        for (int t = -learnSteps; t <= learnSteps; ++t) {
            sn += p.rowNum[a][i + 2 * t * s];
            sd += p.rowDen[a][i + 2 * t * s];
        }
        const float clip = levels.channel[otherColor(c, a)];
        const float mean = (nb.sum[a] + float(nb.clipped[a]) * clip) / float(total);
        const float share = float(nb.unclipped[a]) / float(total);
        const float e = (sn + priorWeight) / (sd + priorWeight) * mean;
        estimate += share * e;
        weights += share;
        if (nb.clipped[a] == 0) {
            rise += 0.5f * e;
            ++unclippedColours;
            // The further below its own clip the colour sits, the more it vouches for the rise.
            vouched = std::max(vouched, 1 - std::sqrt(std::min(mean / clip, 1.0f)));
        }
    }
    if (unclippedColours == 2 && rise > levels.full && ownColourClippedNear(in, mask, x, y, c))
        return levels.full + vouched * (rise - levels.full);
    float v = weights > 0 ? estimate / weights : levels.full;
    v += fullyClipped * (levels.full - v);
    return std::clamp(v, levels.channel[c], levels.full);
}

// Byte planes over in's samples (stride s), each written only inside the boxes it is read in.
struct SamplePlanes {
    std::uint8_t* rowsAnd;    // the sample and both its row neighbours clipped
    std::uint8_t* edge;       // clipped, with an unclipped sample in the 3x3: rebuilt from its neighbours
    std::uint8_t* summed;     // the row sums a rebuilt sample reads (edge samples up and down the column)
    std::uint8_t* learnt;     // the learning samples those row sums read
};

// Marks in `to`, over box b, every sample with a set sample of `from` up to 2 * learnSteps away
// along a row (step 2, step 2 * s for a column), reading `from` only inside box `from`Box.
void spreadAlong(const std::uint8_t* from, const ClipBox& fromBox, std::uint8_t* to, const ClipBox& b,
                 std::ptrdiff_t s, bool alongColumns) noexcept {
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint8_t* __restrict d = to + y * s;
        std::fill(d + b.x0, d + b.x1, std::uint8_t{0});
        for (int t = -learnSteps; t <= learnSteps; ++t) {
            const int dy = alongColumns ? 2 * t : 0, dx = alongColumns ? 0 : 2 * t;
            if (y + dy < fromBox.y0 || y + dy >= fromBox.y1) continue;
            const int x0 = std::max(b.x0, fromBox.x0 - dx), x1 = std::min(b.x1, fromBox.x1 - dx);
            const std::uint8_t* __restrict f = from + (y + dy) * s + dx;
            for (int x = x0; x < x1; ++x) d[x] |= f[x];
        }
    }
}

} // namespace

void reconstructHighlights(const MosaicView& in, const std::uint8_t* mask, const ClipLevels& levels, float* out,
                           std::ptrdiff_t outStride, HighlightScratch& scratch) {
    const int W = in.width, H = in.height, R = highlightReach;
    const std::ptrdiff_t s = in.stride;
    const std::size_t n = std::size_t(s) * H;
    // Only the box round the clipped samples of the output region (in's centre) is rewritten;
    // everything else in out already holds in's samples.
    const ClipBox centre = clippedBox(mask + R * s + R, s, W - 2 * R, H - 2 * R);
    if (centre.empty()) return;
    const ClipBox clipped{centre.x0 + R, centre.y0 + R, centre.x1 + R, centre.y1 + R};
    std::uint8_t* flags = scratch.flags.grow(4 * n);
    const SamplePlanes planes{flags, flags + n, flags + 2 * n, flags + 3 * n};

    // A clipped sample whose 3x3 clipped whole has nothing to be rebuilt from: it is the
    // full-clip level. The others are edge samples.
    const ClipBox rows{clipped.x0, clipped.y0 - 1, clipped.x1, clipped.y1 + 1};
    for (int y = rows.y0; y < rows.y1; ++y) {
        const std::uint8_t* __restrict k = mask + y * s;
        std::uint8_t* __restrict a = planes.rowsAnd + y * s;
        for (int x = rows.x0; x < rows.x1; ++x) a[x] = k[x - 1] & k[x] & k[x + 1];
    }
    for (int y = clipped.y0; y < clipped.y1; ++y) {
        const std::uint8_t* __restrict k = mask + y * s;
        const std::uint8_t* __restrict up = planes.rowsAnd + (y - 1) * s;
        const std::uint8_t* __restrict mid = up + s;
        const std::uint8_t* __restrict down = mid + s;
        std::uint8_t* __restrict e = planes.edge + y * s;
        float* __restrict o = out + std::ptrdiff_t(y - R) * outStride - R;
        for (int x = clipped.x0; x < clipped.x1; ++x) e[x] = k[x] & (1 ^ (up[x] & mid[x] & down[x]));
        for (int x = clipped.x0; x < clipped.x1; ++x)
            if (up[x] & mid[x] & down[x]) o[x] = levels.full;
    }

    // The learning window reaches R - 1 samples round each edge sample: row sums up and down its
    // column, each over learning samples along its row.
    const int step = 2 * learnSteps;
    const ClipBox summedBox{clipped.x0, clipped.y0 - step, clipped.x1, clipped.y1 + step};
    const ClipBox learntBox{clipped.x0 - step, summedBox.y0, clipped.x1 + step, summedBox.y1};
    spreadAlong(planes.edge, clipped, planes.summed, summedBox, s, true);
    spreadAlong(planes.summed, summedBox, planes.learnt, learntBox, s, false);
    float* d = scratch.ratios.grow(8 * n);
    const RatioPlanes ratios{{d, d + n}, {d + 2 * n, d + 3 * n}, {d + 4 * n, d + 5 * n}, {d + 6 * n, d + 7 * n}};
    learnRatios(in, mask, planes.learnt, levels, learntBox, ratios);
    sumRatiosAlongRows(s, planes.summed, summedBox, ratios);
    for (int y = clipped.y0; y < clipped.y1; ++y) {
        float* o = out + std::ptrdiff_t(y - R) * outStride - R;
        forEachSet(planes.edge + y * s, clipped.x0, clipped.x1,
                   [&](int x) { o[x] = rebuildSample(in, mask, levels, ratios, x, y); });
    }
}

} // namespace ArriRaw::render
