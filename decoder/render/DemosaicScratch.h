#pragma once
// Per-thread float planes for the multi-pass kernels, reused from tile to tile.
#include <cstddef>
#include <vector>

namespace ArriRaw::render {

class DemosaicScratch {
public:
    // `count` planes of `size` floats each, valid until the next call on this thread.
    static float* planes(int count, std::size_t size) {
        thread_local std::vector<float> storage;
        if (storage.size() < std::size_t(count) * size) storage.resize(std::size_t(count) * size);
        return storage.data();
    }
};

// Copies the central out.width x out.height part of buffer-sized planes (stride `stride`,
// `halo` samples in from the edge) to `out`.
template <class View>
void copyCentre(const float* const planes[3], std::ptrdiff_t stride, int halo, const View& out) {
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < out.height; ++y) {
            const float* s = planes[c] + (y + halo) * stride + halo;
            float* d = out.row(c, y);
            for (int x = 0; x < out.width; ++x) d[x] = s[x];
        }
}

} // namespace ArriRaw::render
