/*
 * Resizes float images one axis at a time with weights computed beforehand. An AxisFilter works
 * out, for each destination index, the first source sample, the tap count and normalised weights;
 * resampleRows and resampleColumns then only multiply and add. Both take a destination range and
 * the source position at which their input begins, so a caller can do one tile with a filter built
 * for the whole axis, provided the range is not empty and the input holds the filter's source span
 * for it.
 */
#include "render/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ArriRaw::render {
namespace {

// Four rows of a block, one SSE register.
typedef float Float4 __attribute__((vector_size(4 * sizeof(float))));
// The vector loop hard-codes a block as two Float4 halves, rows 0 to 3 and 4 to 7.
static_assert(rowBlock == 8);

double lanczos3(double x) {
    x = std::fabs(x);
    // At zero the formula below is 0/0; its limit is 1.
    if (x < 1e-9) return 1.0;
    if (x >= 3.0) return 0.0;
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

} // namespace

AxisFilter::AxisFilter(int sourceSize, int destinationSize)
    : sourceSize_(sourceSize), destinationSize_(destinationSize) {
    const double scale = double(sourceSize) / double(destinationSize);
    const double widen = std::max(1.0, scale);
    const double radius = 3.0 * widen;
    maxTaps_ = std::min(sourceSize, int(std::ceil(2.0 * radius)) + 2);
    first_.resize(destinationSize);
    last_.resize(destinationSize);
    count_.resize(destinationSize);
    weights_.assign(std::size_t(destinationSize) * maxTaps_, 0.0f);
    std::vector<double> acc(maxTaps_ + 2);
    for (int d = 0; d < destinationSize; ++d) {
        // Lines up pixel centres: from 8 samples to 4, scale is 2, so destination 0 sits at source
        // 0.5, and with radius 6 its taps run from -5 to 6.
        const double centre = (d + 0.5) * scale - 0.5;
        const int kLo = int(std::ceil(centre - radius)), kHi = int(std::floor(centre + radius));
        const int lo = std::clamp(kLo, 0, sourceSize - 1), hi = std::clamp(kHi, 0, sourceSize - 1);
        const int n = std::min(hi - lo + 1, maxTaps_);
        std::fill(acc.begin(), acc.end(), 0.0);
        double sum = 0;
        for (int k = kLo; k <= kHi; ++k) {
            const double w = lanczos3((k - centre) / widen);
            // Taps off the image land in the edge sample's slot: in that example -5 to 0 all add
            // to slot 0, leaving 7 weights.
            const int at = std::clamp(std::clamp(k, 0, sourceSize - 1) - lo, 0, n - 1);
            acc[at] += w;
            sum += w;
        }
        first_[d] = lo;
        last_[d] = lo + n - 1;
        count_[d] = n;
        float* w = weights_.data() + std::size_t(d) * maxTaps_;
        // Dividing by the sum keeps a flat area at its level; a zero sum falls back to copying the
        // first sample.
        for (int i = 0; i < n; ++i) w[i] = float(sum != 0 ? acc[i] / sum : (i == 0 ? 1.0 : 0.0));
    }
    // Later destinations never start earlier: keeps [firstSource(d0), endSource(d1)) tight.
    for (int d = 1; d < destinationSize; ++d) last_[d] = std::max(last_[d], last_[d - 1]);
}

void resampleRows(const float* src, std::ptrdiff_t srcStride, int srcX0, int rows, float* dst, std::ptrdiff_t dstStride,
                  const AxisFilter& filter, int d0, int d1, float* scratch) noexcept {
    // Blocks of rowBlock rows are transposed into scratch (source column x at scratch[x *
    // rowBlock]), so that each tap is one multiply-add over the block's rows in a vector. Every
    // output is the same sum in the same order as the scalar loop for the rows left over.
    const int x0 = filter.firstSource(d0) - srcX0, x1 = filter.endSource(d1) - srcX0;
    int y = 0;
    for (; y + rowBlock <= rows; y += rowBlock) {
        for (int x = x0; x < x1; ++x)
            for (int r = 0; r < rowBlock; ++r) scratch[(x - x0) * rowBlock + r] = src[(y + r) * srcStride + x];
        for (int d = d0; d < d1; ++d) {
            const float* w = filter.weights(d);
            // scratch begins at the first source column of d0, so the index is relative to that
            // column and not to srcX0.
            const float* p = scratch + (filter.first(d) - srcX0 - x0) * rowBlock;
            const int n = filter.taps(d);
            Float4 lo = {}, hi = {};
            for (int k = 0; k < n; ++k) {
                Float4 a, b;
                // Copied with memcpy because a float buffer need not have a vector's alignment.
                std::memcpy(&a, p + k * rowBlock, sizeof a);
                std::memcpy(&b, p + k * rowBlock + 4, sizeof b);
                lo += w[k] * a;
                hi += w[k] * b;
            }
            for (int r = 0; r < 4; ++r) {
                dst[(y + r) * dstStride + (d - d0)] = lo[r];
                dst[(y + r + 4) * dstStride + (d - d0)] = hi[r];
            }
        }
    }
    for (; y < rows; ++y) {
        const float* s = src + y * srcStride;
        float* o = dst + y * dstStride;
        for (int d = d0; d < d1; ++d) {
            const float* w = filter.weights(d);
            const float* p = s + (filter.first(d) - srcX0);
            const int n = filter.taps(d);
            float acc = 0;
            for (int k = 0; k < n; ++k) acc += w[k] * p[k];
            o[d - d0] = acc;
        }
    }
}

void resampleColumns(const float* src, std::ptrdiff_t srcStride, int srcY0, int width, float* dst,
                     std::ptrdiff_t dstStride, const AxisFilter& filter, int d0, int d1) noexcept {
    for (int d = d0; d < d1; ++d) {
        float* o = dst + (d - d0) * dstStride;
        const float* w = filter.weights(d);
        const int n = filter.taps(d);
        const float* base = src + (filter.first(d) - srcY0) * srcStride;
        // Each output row is cleared, then built up tap by tap along whole rows, so dst must not
        // overlap src.
        for (int x = 0; x < width; ++x) o[x] = 0.0f;
        for (int k = 0; k < n; ++k) {
            const float wk = w[k];
            const float* s = base + k * srcStride;
            for (int x = 0; x < width; ++x) o[x] += wk * s[x];
        }
    }
}

} // namespace ArriRaw::render
