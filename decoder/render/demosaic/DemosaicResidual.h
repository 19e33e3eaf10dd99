#pragma once
// Residual interpolation of red and blue around a complete green plane (after Kiku, Monno,
// Tanaka and Okutomi, 2013): in every 7x7 window a guided filter fits C ~ a * G + b to the raw C
// samples, the fitted coefficients are averaged over the window around each pixel, and the
// tentative a * G + b is corrected by the bilinearly interpolated residual C - (a * G + b) of the
// raw samples. The fit follows local colour ratio and colour difference at once, where colour
// differences assume the ratio is 1. The result is blended with the red and blue already in the
// planes by `weight`; raw samples stay as they are.
//
// The passes run row by row, each row's intermediates used while they are still in the core's
// caches: a sample row's window sums, then the fit of the row whose window it completes and
// that row's coefficient sums, then the estimate of the row whose coefficient window that
// completes. Only the last few rows of each intermediate are kept (rings of rows in the work
// planes), so no intermediate plane is written whole. Every value is computed by the same IEEE
// operations in the same order as by whole-plane passes that sum the products of an arithmetic
// sample mask over every tap (DemosaicResidualReference.h, which the tests hold this to); the
// exact zeros those products make away from the samples are left out of the sums where that
// cannot change a bit (see sumSampleRow). The same code serves the fast kernels and their
// reference twins.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "render/CpuDispatch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace residualDetail {
inline constexpr int radius = 3;       // the windows are 7x7

// p, as a value defined here: the passes run inside one large inlined kernel, where the register
// allocator otherwise leaves row pointers that live across its outer loops on the stack and
// reloads them on every iteration of an inner loop. One taken just before a loop lives only
// there.
template <class T>
ARRIRAW_FORCE_INLINE T* inRegister(T* p) noexcept {
    asm("" : "+r"(p));
    return p;
}
inline constexpr float eps = 1e-4f;    // regularises the fit's slope in flat windows

// One colour's planes and where its raw samples sit (passed by value: the passes keep the
// pointers in registers).
struct ResidualPlanes {
    int W, H;
    std::ptrdiff_t s;
    int m;           // green is valid from m in
    int greenParity;
    int sampleRows;  // parity of the rows that hold samples of the colour
    const float* G;
    float* C;

    // On a row holding samples of the colour they sit where (x + y + greenParity) is odd: 1
    // there and 0 elsewhere; rows of the other parity hold none.
    float sampleMask(int x, int y) const noexcept { return float((x + y + greenParity) & 1); }
    float rowHasSamples(int y) const noexcept { return (y & 1) == sampleRows ? 1.0f : 0.0f; }
    // The columns that hold samples on the sample rows have this parity.
    int sampleColumns() const noexcept { return (sampleRows + greenParity + 1) & 1; }
};

// Loops over the rows the passes keep run over whole vectors (from a multiple of this many
// columns, for a multiple of it: a few columns more that nothing reads, and no remainder), and
// those rows start on a vector's boundary, so that reading a column of them splits no vector
// load across two cache lines. The rows have room for the extra columns and the taps around
// them (rowSlack: at most 3 columns past the buffer's width).
inline constexpr int vectorFloats = 8;
constexpr int vectorStart(int x) noexcept { return x & ~(vectorFloats - 1); }
constexpr int vectorEnd(int start, int end) noexcept {
    return start + (end - start + vectorFloats - 1) / vectorFloats * vectorFloats;
}
inline constexpr int rowSlack = 4;

// Zeroed rows of `width` floats and rowSlack more, each starting on a vector's boundary, carved
// one block after another out of the work planes (each `size` floats long), a block never
// straddling two planes.
class RowPool {
public:
    RowPool(float* const* planes, int count, std::ptrdiff_t size, int width) noexcept
        : planes_(planes), count_(count), size_(size),
          stride_((width + rowSlack + vectorFloats - 1) / vectorFloats * vectorFloats) {}
    // A block of n consecutive rows, or nullptr once the planes are used up.
    float* take(int n) noexcept {
        for (; plane_ < count_; ++plane_, used_ = 0) {
            float* const plane = planes_[plane_];
            const auto misalign = std::ptrdiff_t(reinterpret_cast<std::uintptr_t>(plane) / sizeof(float) % vectorFloats);
            const std::ptrdiff_t skip = (vectorFloats - misalign) % vectorFloats;
            if (skip + (used_ + n) * stride_ <= size_) {
                float* block = plane + skip + used_ * stride_;
                used_ += n;
                for (std::ptrdiff_t i = 0; i < n * stride_; ++i) block[i] = 0.0f;
                return block;
            }
        }
        return nullptr;
    }
    std::ptrdiff_t stride() const noexcept { return stride_; }

private:
    float* const* planes_;
    int count_;
    std::ptrdiff_t size_, stride_;
    int plane_ = 0;
    std::ptrdiff_t used_ = 0;
};

// The sums along rows of M G, M C, M G G and M G C (M the sample mask), the four quantities the
// fit needs, over the window of each column of a sample row.
inline constexpr int quantities = 4;
inline constexpr int sumRings = 4;     // a window spans 4 sample rows at most
inline constexpr int coefRings = 2 * radius + 1;
inline constexpr int residualRings = 3;

// The rows the passes keep: window sums of the last sumRings sample rows, the fit of one row,
// the coefficient sums of the last coefRings rows, the tentative estimate of the last two rows,
// the residual of one row and its sums along the row for the last residualRings rows; and the
// per-column factors of the colour, the same on every row of a parity.
struct ResidualRows {
    float* sums[quantities][sumRings];
    float* products[quantities];  // one sample row's products at its samples only, padded
    float* columnSums[quantities];  // the window sums of the fit's sample rows summed down the column
    float* a;
    float* b;
    float* coefA[coefRings];
    float* coefB[coefRings];
    float* tentative[2];
    float* residual;
    float* residualAlongRow[residualRings];
    float* atSample[2];     // by row parity: 1 at the colour's samples, 0 elsewhere
    float* awayFromSample[2];  // 1 - atSample
    float* perSample[2];    // the reciprocal sample count of a window of 3 and of 4 sample rows

    // Every row from the pool; false when the planes are too short for the blocks (never for
    // planes of 15 x 15 or more, the least on which anything is replaced: the blocks fit in
    // seven planes of 9 rows, and planes of 15 rows or more hold at least 9 rows each).
    bool takeFrom(RowPool& pool) noexcept {
        bool complete = true;
        const auto ring = [&](float** rows, int n) {
            float* block = pool.take(n);
            complete = complete && block;
            for (int k = 0; k < n; ++k) rows[k] = block ? block + k * pool.stride() : nullptr;
        };
        ring(coefA, coefRings);
        ring(coefB, coefRings);
        for (auto& quantity : sums) ring(quantity, sumRings);
        ring(products, quantities);
        ring(&a, 1);
        ring(&b, 1);
        ring(tentative, 2);
        ring(&residual, 1);
        ring(residualAlongRow, residualRings);
        ring(columnSums, quantities);
        ring(atSample, 2);
        ring(awayFromSample, 2);
        ring(perSample, 2);
        return complete;
    }
};

// Window sums along sample row y of the four quantities into rows.sums, columns
// [m + r, W - m - r) (and the odd column on either side, unused).
//
// The products are made at the row's samples only, into a compact row padded with two zeros on
// either side: away from the samples the mask's products are exact zeros, and a sum that starts
// at +0 is the same to the bit without them. (x + 0 is x and x + -0 is x unless x is -0; a sum
// that starts at +0 never becomes -0 when its terms are never -0, so the products are made +0
// where they are -0, and then 0 + x is x.) A window centred on a sample then holds the samples
// j - 1, j, j + 1 of the compact row, in that order; one centred on the column after it holds
// j - 1 .. j + 2: the first sum and one more term.
ARRIRAW_FORCE_INLINE void sumSampleRow(const ResidualPlanes p, const ResidualRows& rows, int y) {
    constexpr int r = radius, pad = 2;
    const int m = p.m, q = p.sampleColumns();
    const int first = m + ((m ^ q) & 1);             // first sample column from m
    const int count = (p.W - m - first + 1) / 2;     // samples in [m, W - m)
    const int lo = m + r, hi = p.W - m - r;          // the window sums wanted
    const int jlo = (lo - first) / 2, jhi = (hi - 1 - first) / 2;
    const float* __restrict g = p.G + y * p.s + first;
    const float* __restrict c = p.C + y * p.s + first;
    float* __restrict pg = rows.products[0] + pad;
    float* __restrict pc = rows.products[1] + pad;
    float* __restrict pgg = rows.products[2] + pad;
    float* __restrict pgc = rows.products[3] + pad;
#pragma GCC ivdep
    for (int j = 0; j < count; ++j) {
        const float gk = g[2 * j], ck = c[2 * j];
        pg[j] = gk + 0.0f;
        pc[j] = ck + 0.0f;
        pgg[j] = gk * gk;
        pgc[j] = gk * ck + 0.0f;
    }
    for (float* row : {pg, pc, pgg, pgc}) row[-2] = row[-1] = row[count] = row[count + 1] = 0.0f;
    const int slot = (y >> 1) % sumRings;
    float* __restrict sg = rows.sums[0][slot] + first;
    float* __restrict sc = rows.sums[1][slot] + first;
    float* __restrict sgg = rows.sums[2][slot] + first;
    float* __restrict sgc = rows.sums[3][slot] + first;
    const auto windows = [](const float* v, float* out, int j) {
        const float onSample = (v[j - 1] + v[j]) + v[j + 1];
        out[2 * j] = onSample;
        out[2 * j + 1] = onSample + v[j + 2];
    };
#pragma GCC ivdep
    for (int j = jlo; j <= jhi; ++j) {
        windows(pg, sg, j);
        windows(pc, sc, j);
        windows(pgg, sgg, j);
        windows(pgc, sgc, j);
    }
}

// Raw samples of the colour in a window of `rows` sample rows: each row holds r of them in
// a window centred on a sample column and r + 1 in one centred between two. Small integers, so
// their reciprocals are the ones a sum of the mask would give, bit for bit.
static_assert(radius % 2 == 1, "the counts below hold for odd radii");
template <int sampleRowCount>
inline constexpr float samplesOnSampleColumn = float(sampleRowCount * radius);
template <int sampleRowCount>
inline constexpr float samplesBetweenColumns = float(sampleRowCount * (radius + 1));

// The window sums of row y's `sampleRowCount` sample rows (every other row from row y + first)
// summed down the column into rows.columnSums, then the fit's slope and offset into rows.a and
// rows.b. The window sums are never -0, so the column sums need no leading +0. A window of 4
// sample rows starts with the 3 of the row above's window, whose sums are still in
// rows.columnSums (`afterThree`: that row was fitted). Two quantities to a loop at most, so
// that each loop keeps its row pointers in registers.
template <int sampleRowCount, bool afterThree = false>
ARRIRAW_FORCE_INLINE void fitRow(const ResidualPlanes p, const ResidualRows& rows, int y, int first) {
    static_assert(sampleRowCount == radius || sampleRowCount == radius + 1);
    constexpr int r = radius;
    const int lo = vectorStart(p.m + r), hi = vectorEnd(lo, p.W - p.m - r);
    for (int q = 0; q < quantities; q += 2) {
        const float* in[2][sampleRowCount];
        for (int i = 0; i < 2; ++i)
            for (int k = 0; k < sampleRowCount; ++k)
                in[i][k] = rows.sums[q + i][((y + first + 2 * k) >> 1) % sumRings];
        float* __restrict sum0 = rows.columnSums[q];
        float* __restrict sum1 = rows.columnSums[q + 1];
        if constexpr (afterThree) {
            const float* __restrict last0 = in[0][r];
            const float* __restrict last1 = in[1][r];
#pragma GCC ivdep
            for (int x = lo; x < hi; ++x) {
                sum0[x] += last0[x];
                sum1[x] += last1[x];
            }
        } else {
#pragma GCC ivdep
            for (int x = lo; x < hi; ++x) {
                float v0 = in[0][0][x], v1 = in[1][0][x];
                for (int k = 1; k < sampleRowCount; ++k) {
                    v0 += in[0][k][x];
                    v1 += in[1][k][x];
                }
                sum0[x] = v0;
                sum1[x] = v1;
            }
        }
    }
    const float* __restrict g = rows.columnSums[0];
    const float* __restrict c = rows.columnSums[1];
    const float* __restrict gg = rows.columnSums[2];
    const float* __restrict gc = rows.columnSums[3];
    const float* __restrict perSample = rows.perSample[sampleRowCount - r];
    float* __restrict a = rows.a;
    float* __restrict b = rows.b;
#pragma GCC ivdep
    for (int x = lo; x < hi; ++x) {
        const float n = perSample[x];
        const float meanG = g[x] * n, meanC = c[x] * n;
        const float var = gg[x] * n - meanG * meanG, cov = gc[x] * n - meanG * meanC;
        const float slope = cov / (var + eps);
        a[x] = slope;
        b[x] = meanC - slope * meanG;
    }
}

// Sums along row y of the fitted slope and offset over each column's window, columns
// [m + 2r, W - m - 2r).
ARRIRAW_FORCE_INLINE void sumCoefficientsAlongRow(const ResidualPlanes p, const ResidualRows& rows, int y) {
    constexpr int r = radius;
    const int m2 = p.m + 2 * r, lo = std::max(vectorStart(m2), r), hi = vectorEnd(lo, p.W - m2);
    const float* __restrict a = rows.a;
    const float* __restrict b = rows.b;
    float* __restrict outA = rows.coefA[y % coefRings];
    float* __restrict outB = rows.coefB[y % coefRings];
#pragma GCC ivdep
    for (int x = lo; x < hi; ++x) {
        float sa = 0, sb = 0;
        for (int k = -r; k <= r; ++k) {
            sa += a[x + k];
            sb += b[x + k];
        }
        outA[x] = sa;
        outB[x] = sb;
    }
}

// The window means of the coefficients (sums of the coefficient sums down the column; those
// are never -0, so no leading +0) give row y's tentative estimate and the raw samples' residual
// from it (0 away from the samples), then the residual's [1/2 1 1/2] along the row. The slope's
// and the offset's sums go through rows of their own (rows.a and rows.b, free again), so that
// each loop keeps its row pointers in registers.
ARRIRAW_FORCE_INLINE void estimateRow(const ResidualPlanes p, const ResidualRows& rows, int y) {
    constexpr int r = radius;
    constexpr float area = 1.0f / float((2 * r + 1) * (2 * r + 1));
    const int m2 = p.m + 2 * r, m3 = m2 + 1, lo = vectorStart(m2);
    const float* inA[coefRings];
    const float* inB[coefRings];
    for (int k = 0; k < coefRings; ++k) inA[k] = inRegister(rows.coefA[(y - r + k) % coefRings]);
    float* __restrict slopeSum = inRegister(rows.a);
#pragma GCC ivdep
    for (int x = lo; x < vectorEnd(lo, p.W - m2); ++x) {
        float sa = inA[0][x];
        for (int k = 1; k < coefRings; ++k) sa += inA[k][x];
        slopeSum[x] = sa;
    }
    const int hi = std::min(vectorEnd(lo, p.W - m2), p.W);  // the loops below read the planes' rows
    for (int k = 0; k < coefRings; ++k) inB[k] = inRegister(rows.coefB[(y - r + k) % coefRings]);
    float* __restrict offsetSum = inRegister(rows.b);
#pragma GCC ivdep
    for (int x = lo; x < hi; ++x) {
        float sb = inB[0][x];
        for (int k = 1; k < coefRings; ++k) sb += inB[k][x];
        offsetSum[x] = sb;
    }
    const float* __restrict atSample = inRegister(rows.atSample[y & 1]);
    const float* __restrict g = inRegister(p.G + y * p.s);
    const float* __restrict c = inRegister(p.C + y * p.s);
    float* __restrict tentative = inRegister(rows.tentative[y & 1]);
    float* __restrict residual = inRegister(rows.residual);
    slopeSum = inRegister(slopeSum);
    offsetSum = inRegister(offsetSum);
#pragma GCC ivdep
    for (int x = lo; x < hi; ++x) {
        const float t = (slopeSum[x] * area) * g[x] + offsetSum[x] * area;
        tentative[x] = t;
        residual[x] = atSample[x] * (c[x] - t);
    }
    const float* __restrict h = rows.residual;
    float* __restrict along = rows.residualAlongRow[y % residualRings];
    const int alongStart = std::max(vectorStart(m3), 1);
#pragma GCC ivdep
    for (int x = alongStart; x < vectorEnd(alongStart, p.W - m3); ++x) along[x] = h[x] + 0.5f * (h[x - 1] + h[x + 1]);
}

// Row y: the residual's [1/2 1 1/2] down the column added to the tentative estimate, and the
// missing samples moved towards that by `weight`.
ARRIRAW_FORCE_INLINE void blendRow(const ResidualPlanes p, const ResidualRows& rows, int y, float weight) {
    const int m3 = p.m + 2 * radius + 1;
    const float* __restrict away = rows.awayFromSample[y & 1];
    const float* __restrict above = rows.residualAlongRow[(y - 1) % residualRings];
    const float* __restrict here = rows.residualAlongRow[y % residualRings];
    const float* __restrict below = rows.residualAlongRow[(y + 1) % residualRings];
    const float* __restrict tentative = rows.tentative[y & 1];
    float* __restrict c = p.C + y * p.s;
#pragma GCC ivdep
    for (int x = m3; x < p.W - m3; ++x) {
        const float residual = here[x] + 0.5f * (above[x] + below[x]);
        const float estimate = tentative[x] + residual;
        c[x] += away[x] * (weight * (estimate - c[x]));
    }
}

// The colour's factors by column (exactly the values of the mask's products and of the
// reciprocal counts).
ARRIRAW_FORCE_INLINE void prepareColumns(const ResidualPlanes p, const ResidualRows& rows) {
    constexpr int r = radius;
    for (int parity = 0; parity < 2; ++parity)
        for (int x = 0; x < p.W; ++x) {
            const float at = p.rowHasSamples(parity) * p.sampleMask(x, parity);
            rows.atSample[parity][x] = at;
            rows.awayFromSample[parity][x] = 1.0f - at;
        }
    for (int x = 0; x < p.W; ++x) {
        const bool onColumn = p.sampleMask(x, p.sampleRows) != 0.0f;
        rows.perSample[0][x] = onColumn ? 1.0f / samplesOnSampleColumn<r> : 1.0f / samplesBetweenColumns<r>;
        rows.perSample[1][x] = onColumn ? 1.0f / samplesOnSampleColumn<r + 1> : 1.0f / samplesBetweenColumns<r + 1>;
    }
}

// One colour, rows in step: when row t's window sums are made, row t - r's fit window and
// row t - 2r's coefficient window are complete, and row t - 2r - 1 has its residual rows on
// either side.
ARRIRAW_FORCE_INLINE void interpolateColour(const ResidualPlanes p, const ResidualRows& rows, float weight) {
    constexpr int r = radius;
    const int m = p.m, m2 = m + 2 * r, m3 = m2 + 1;
    prepareColumns(p, rows);
    for (int t = m; t < p.H - m; ++t) {
        if ((t & 1) == p.sampleRows) sumSampleRow(p, rows, t);
        const int fit = t - r;
        if (fit >= m + r) {
            if (((fit - r) & 1) != p.sampleRows)
                fitRow<r>(p, rows, fit, -r + 1);
            else if (fit > m + r)
                fitRow<r + 1, true>(p, rows, fit, -r);
            else
                fitRow<r + 1>(p, rows, fit, -r);
            sumCoefficientsAlongRow(p, rows, fit);
        }
        const int estimate = fit - r;
        if (estimate >= m2) estimateRow(p, rows, estimate);
        const int blend = estimate - 1;
        if (blend >= m3) blendRow(p, rows, blend, weight);
    }
}

} // namespace residualDetail

// Margins: green is valid from m in; red and blue are replaced from m + residualReach in.
inline constexpr int residualReach = 2 * residualDetail::radius + 1;

// rgb: raw red/blue at their sites, complete green and a first red/blue estimate from margin m;
// work: 7 planes of the buffer's size (rows of them hold the passes' intermediates).
ARRIRAW_FORCE_INLINE void blendResidualInterpolation(const CfaPhase& cfa, int W, int H, std::ptrdiff_t s,
                                                     float* const rgb[3], float* const work[7], int m,
                                                     float weight) {
    using namespace residualDetail;
    // Nothing to replace in a buffer this small (and below this the rows would not fit).
    if (W - m - residualReach <= m + residualReach || H - m - residualReach <= m + residualReach) return;
    RowPool pool(work, 7, s * H, W);
    ResidualRows rows;
    if (!rows.takeFrom(pool)) return;
    for (int c : {Red, Blue}) {
        const ResidualPlanes p{.W = W, .H = H, .s = s, .m = m, .greenParity = cfa.greenParity,
                               .sampleRows = cfa.rowColor[0] == c ? 0 : 1, .G = rgb[Green], .C = rgb[c]};
        interpolateColour(p, rows, weight);
    }
}


} // namespace ArriRaw::render
