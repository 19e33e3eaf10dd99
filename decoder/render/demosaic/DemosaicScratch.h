#pragma once
// Helpers of the multi-pass kernels: float planes reused from tile to tile, and site loops with
// a scalar reference form and a vectorisable fast form.
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/MosaicTile.h"
#include "render/ScratchBuffer.h"

namespace ArriRaw::render {

class DemosaicScratch {
public:
    // `count` planes of `size` floats each, valid until the next call (which keeps their contents
    // only when it asks for no more).
    float* planes(int count, std::size_t size) { return storage_.grow(std::size_t(count) * size); }

private:
    ScratchBuffer<float> storage_;
};

// Writes value(x) to dst[x] for the sites of row y in [x0, x1) whose greenness is `green`. The
// reference visits those sites one by one; the fast form evaluates every position of the row
// into `tmp` (one branch-free loop the compiler vectorises) and keeps the sites. Each kept value
// is the same expression on the same inputs, so the two agree to the bit. For interleaved planes
// (tiers 2 and 3); RCD's split rows (DemosaicPlaneRows.h) compute only the sites.
template <bool Reference, class F>
ARRIRAW_FORCE_INLINE void fillSites(const CfaPhase& cfa, int y, int x0, int x1, bool green, float* dst, float* tmp,
                                    F value) {
    if constexpr (Reference) {
        for (int x = x0; x < x1; ++x)
            if (cfa.isGreen(x, y) == green) dst[x] = value(x);
    } else {
#pragma GCC ivdep
        for (int x = x0; x < x1; ++x) tmp[x] = value(x);
        for (int x = cfa.isGreen(x0, y) == green ? x0 : x0 + 1; x < x1; x += 2) dst[x] = tmp[x];
    }
}

} // namespace ArriRaw::render
