#pragma once
// The box round a tile's clipped samples: the highlight passes work inside it (grown by what
// they read) and copy or leave everything else.
#include <cstddef>
#include <cstdint>

namespace ArriRaw::render {

// Samples [x0, x1) x [y0, y1).
struct ClipBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
    ClipBox grown(int r) const noexcept { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
};

// The smallest box holding every set sample of mask's width x height (stride maskStride); empty
// when none is set. Rows without any are passed over by memchr.
ClipBox clippedBox(const std::uint8_t* mask, std::ptrdiff_t maskStride, int width, int height) noexcept;

} // namespace ArriRaw::render
