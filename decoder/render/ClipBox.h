#pragma once
// The box round a tile's clipped samples: the highlight passes work inside it (grown by what
// they read) and copy or leave everything else.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ArriRaw::render {

// Samples [x0, x1) x [y0, y1).
struct ClipBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const noexcept { return x0 >= x1 || y0 >= y1; }
    ClipBox grown(int r) const noexcept { return {x0 - r, y0 - r, x1 + r, y1 + r}; }
};

// f(x) for every x in [x0, x1) where flags[x] is 1 (flags hold 0 or 1): runs of unset flags are
// passed over by memchr, so sparse flags cost little more than the flags they hold.
template <class F>
void forEachSet(const std::uint8_t* flags, int x0, int x1, F&& f) {
    for (int x = x0; x < x1;) {
        const void* hit = std::memchr(flags + x, 1, std::size_t(x1 - x));
        if (!hit) return;
        for (x = int(static_cast<const std::uint8_t*>(hit) - flags); x < x1 && flags[x]; ++x) f(x);
    }
}

// The smallest box holding every set sample of mask's width x height (stride maskStride); empty
// when none is set. Rows without any are passed over by memchr.
ClipBox clippedBox(const std::uint8_t* mask, std::ptrdiff_t maskStride, int width, int height) noexcept;

} // namespace ArriRaw::render
