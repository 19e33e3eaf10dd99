#include "render/HighlightReconstruction.h"

#include <algorithm>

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

Neighbours neighboursOf(const MosaicView& in, const std::uint8_t* mask, int x, int y, int c) noexcept {
    Neighbours n;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int k = in.cfa.colorAt(x + dx, y + dy);
            if (k == c) continue;
            const int a = slotOf(c, k);
            const std::ptrdiff_t i = (y + dy) * in.stride + x + dx;
            if (mask[i]) {
                ++n.clipped[a];
            } else {
                n.sum[a] += in.data[i];
                ++n.unclipped[a];
            }
        }
    return n;
}

// Samples [x0, x1) x [y0, y1).
struct Box {
    int x0, y0, x1, y1;
    bool empty() const noexcept { return x0 >= x1; }
};

// The box round the clipped samples of the output region (in's centre); empty when none clipped.
Box clippedBox(const MosaicView& in, const std::uint8_t* mask) noexcept {
    const int W = in.width, H = in.height, R = highlightReach;
    Box b{W, H, 0, 0};
    for (int y = R; y < H - R; ++y)
        for (int x = R; x < W - R; ++x)
            if (mask[y * in.stride + x]) {
                b.x0 = std::min(b.x0, x);
                b.x1 = std::max(b.x1, x + 1);
                b.y0 = std::min(b.y0, y);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b;
}

// The learnt ratios of each other colour (slots 0 and 1): weighted ratios and their weights per
// learning sample, and their sums along rows.
struct RatioPlanes {
    float* num[2];
    float* den[2];
    float* rowNum[2];
    float* rowDen[2];
};

// Learning samples in box b: unclipped, with every sample of the other colour in their 3x3
// unclipped; each gives its ratio to that colour's mean there, weighted by how close it is to
// clipping (squared), so that a sample counts little where the window's edge reaches it.
void learnRatios(const MosaicView& in, const std::uint8_t* mask, const ClipLevels& levels, const Box& b,
                 const RatioPlanes& p) noexcept {
    const float* m = in.data;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
            const std::ptrdiff_t i = y * in.stride + x;
            p.num[0][i] = p.num[1][i] = p.den[0][i] = p.den[1][i] = 0;
            if (mask[i]) continue;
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
        }
}

// Sums over the same colour's samples (2 apart) along rows, in box b.
void sumRatiosAlongRows(std::ptrdiff_t s, const Box& b, const RatioPlanes& p) noexcept {
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x) {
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
        }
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
    for (int a = 0; a < 2; ++a) {
        const int total = nb.clipped[a] + nb.unclipped[a];
        fullyClipped *= float(nb.clipped[a]) / float(total);
        if (nb.unclipped[a] == 0) continue;
        float sn = 0, sd = 0;
        for (int t = -learnSteps; t <= learnSteps; ++t) {
            sn += p.rowNum[a][i + 2 * t * s];
            sd += p.rowDen[a][i + 2 * t * s];
        }
        const float mean = (nb.sum[a] + float(nb.clipped[a]) * levels.channel[otherColor(c, a)]) / float(total);
        const float share = float(nb.unclipped[a]) / float(total);
        estimate += share * (sn + priorWeight) / (sd + priorWeight) * mean;
        weights += share;
    }
    float v = weights > 0 ? estimate / weights : levels.full;
    v += fullyClipped * (levels.full - v);
    return std::clamp(v, levels.channel[c], levels.full);
}

} // namespace

void reconstructHighlights(const MosaicView& in, const std::uint8_t* mask, const ClipLevels& levels, float* out,
                           std::ptrdiff_t outStride, std::vector<float>& scratch) {
    const int W = in.width, H = in.height, R = highlightReach;
    const std::ptrdiff_t s = in.stride;
    const std::size_t n = std::size_t(s) * H;
    if (scratch.size() < 8 * n) scratch.resize(8 * n);
    float* d = scratch.data();
    const float* m = in.data;
    // Only the box round the clipped samples of the output region needs the learnt ratios;
    // everything else is copied.
    const Box clipped = clippedBox(in, mask);
    if (clipped.empty()) {
        for (int y = R; y < H - R; ++y) std::copy_n(m + y * s + R, W - 2 * R, out + std::ptrdiff_t(y - R) * outStride);
        return;
    }
    const RatioPlanes ratios{{d, d + n}, {d + 2 * n, d + 3 * n}, {d + 4 * n, d + 5 * n}, {d + 6 * n, d + 7 * n}};
    // The learning window reaches R - 1 samples round each clipped sample; rows are summed over
    // the box's columns, columns where a clipped sample is rebuilt.
    const int reach = R - 1;
    learnRatios(in, mask, levels, {clipped.x0 - reach, clipped.y0 - reach, clipped.x1 + reach, clipped.y1 + reach},
                ratios);
    sumRatiosAlongRows(s, {clipped.x0, clipped.y0 - reach, clipped.x1, clipped.y1 + reach}, ratios);
    for (int y = R; y < H - R; ++y) {
        float* o = out + std::ptrdiff_t(y - R) * outStride - R;
        for (int x = R; x < W - R; ++x) {
            const std::ptrdiff_t i = y * s + x;
            o[x] = mask[i] ? rebuildSample(in, mask, levels, ratios, x, y) : m[i];
        }
    }
}

} // namespace ArriRaw::render
