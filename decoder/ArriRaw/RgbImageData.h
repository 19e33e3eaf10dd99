#pragma once
// Three caller-owned planes that a decode renders into. The decoder never allocates them.
#include <cstddef>

#include <Imath/half.h>

#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Export.h"

namespace ArriRaw {

template <class T>
class ARRIRAW_API RgbImageDataTpl {
public:
    RgbImageDataTpl() noexcept = default;

    // Binds planes r, g, b of width x height samples whose rows are strideBytes apart and whose
    // horizontally neighbouring pixels are pixelStep samples apart (a defaulted trailing parameter:
    // 1 is separate planes; one interleaved RGB buffer p is r = p, g = p + 1, b = p + 2, step 3).
    // `flags` must be 0. Refuses null planes, sizes <= 0, a pixel step < 1, and a stride shorter
    // than a row ((width - 1) * pixelStep + 1 samples).
    ErrorValue map(T* r, T* g, T* b, unsigned long strideBytes, int width, int height, int flags,
                   int pixelStep = 1) noexcept;

    bool isMapped() const noexcept { return planes_[0] != nullptr; }
    T* plane(int channel) const noexcept { return planes_[channel]; }
    std::size_t strideBytes() const noexcept { return stride_; }
    int pixelStep() const noexcept { return pixelStep_; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

private:
    T* planes_[3] = {nullptr, nullptr, nullptr};
    std::size_t stride_ = 0;
    int pixelStep_ = 1;
    int width_ = 0;
    int height_ = 0;
};

extern template class RgbImageDataTpl<unsigned short>;
extern template class RgbImageDataTpl<half>;

} // namespace ArriRaw
