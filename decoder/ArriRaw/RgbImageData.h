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

    // Binds planes r, g, b of width x height samples whose rows are strideBytes apart.
    // `flags` must be 0. Refuses null planes, sizes <= 0, and a stride shorter than a row.
    ErrorValue map(T* r, T* g, T* b, unsigned long strideBytes, int width, int height, int flags) noexcept;

    bool isMapped() const noexcept { return planes_[0] != nullptr; }
    T* plane(int channel) const noexcept { return planes_[channel]; }
    std::size_t strideBytes() const noexcept { return stride_; }
    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

private:
    T* planes_[3] = {nullptr, nullptr, nullptr};
    std::size_t stride_ = 0;
    int width_ = 0;
    int height_ = 0;
};

extern template class RgbImageDataTpl<unsigned short>;
extern template class RgbImageDataTpl<half>;

} // namespace ArriRaw
