#pragma once
// Separable Lanczos-3 resampling in linear light. On a down-scale the kernel widens by the scale
// factor so it filters as well as it interpolates; on an up-scale it stays 3 lobes wide. Taps
// that fall off the image are folded onto the edge sample.
#include <cstddef>
#include <vector>

namespace ArriRaw::render {

class AxisFilter {
public:
    AxisFilter() = default;
    AxisFilter(int sourceSize, int destinationSize);

    int sourceSize() const noexcept { return sourceSize_; }
    int destinationSize() const noexcept { return destinationSize_; }
    // Source samples [firstSource, endSource) that destinations [d0, d1) read.
    int firstSource(int d0) const noexcept { return first_[d0]; }
    int endSource(int d1) const noexcept { return last_[d1 - 1] + 1; }
    int first(int d) const noexcept { return first_[d]; }
    int taps(int d) const noexcept { return count_[d]; }
    const float* weights(int d) const noexcept { return weights_.data() + std::size_t(d) * maxTaps_; }

private:
    int sourceSize_ = 0, destinationSize_ = 0, maxTaps_ = 0;
    std::vector<int> first_, last_, count_;
    std::vector<float> weights_;
};

// Rows resampled together by resampleRows.
inline constexpr int rowBlock = 8;

// Rows of `src` (source columns [srcX0, srcX0 + ...)) to destination columns [d0, d1). scratch:
// rowBlock * (filter.endSource(d1) - filter.firstSource(d0)) floats.
void resampleRows(const float* src, std::ptrdiff_t srcStride, int srcX0, int rows, float* dst, std::ptrdiff_t dstStride,
                  const AxisFilter& filter, int d0, int d1, float* scratch) noexcept;

// Columns: src rows start at source row srcY0; destination rows [d0, d1), `width` columns.
void resampleColumns(const float* src, std::ptrdiff_t srcStride, int srcY0, int width, float* dst,
                     std::ptrdiff_t dstStride, const AxisFilter& filter, int d0, int d1) noexcept;

} // namespace ArriRaw::render
