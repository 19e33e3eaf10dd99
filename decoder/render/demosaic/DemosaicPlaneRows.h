#pragma once
// How the multi-pass kernels lay out a plane's rows, and the loops over them. A pass names the
// samples it reads by their offset (dy, dx) from the position it writes, through a site: site(p)
// is plane p's neighbourhood there, site(p)(dy, dx) one sample of it. The same pass then runs
// on either layout:
//
// InterleavedRows: row y at y * s, column x at x (the mosaic's own order).
// SplitRows: each row holds its even columns, then its odd ones. A Bayer row's red/blue and
// green sites are its two halves, so a pass over one kind of site is a unit-stride loop over
// one half that the compiler vectorises with no lane thrown away: from column 2k + p, an even
// offset dx stays in the half (k + dx / 2), an odd one reads the other half, and rows above
// and below are the same half at the same k.
//
// SplitLaneRows<P>: split rows at a fixed pitch P, the odd half at P / 2, for the AVX2 kernels.
// Its loops hand a pass eight sites at once: site(p)(dy, dx) is then eight samples in one vector
// (Lanes), and every offset from the first is a constant, so that each plane costs one pointer
// in the loop however many rows and columns a pass reads.
//
// Each layout visits the same positions and each value is the same expression on the same
// samples (in Lanes, the same IEEE operations lane by lane), so a pass gives the same bits on
// any layout.
#include <cmath>
#include <concepts>
#include <cstddef>
#include <cstring>

#include "render/CpuDispatch.h"
#include "render/demosaic/DemosaicScratch.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

// Whether a loop's body may run more than once on a site: true of a pass that reads nothing it
// writes, which then gives the same bits the second time. The split rows use this to end a row
// with a whole vector that overlaps the one before instead of a scalar remainder.
enum class SiteVisits { once, mayRepeat };

// GCC warns that a function built for the baseline target and passing Lanes by value has a
// different ABI from one built for AVX2; every such function here is inlined into an AVX2 kernel.
#pragma GCC diagnostic ignored "-Wpsabi"

// Eight floats, one AVX2 register. GCC's vector arithmetic is IEEE's lane by lane, and the
// kernels are built without FMA, so a formula written once for float or Lanes gives the same
// bits in both.
using Lanes = float __attribute__((vector_size(32)));
using LaneBits = int __attribute__((vector_size(32)));

// What the formulas need besides arithmetic and comparisons, for a float or Lanes (a comparison's
// ?: selects lane by lane).
ARRIRAW_FORCE_INLINE float absOf(float v) {
    return std::fabs(v);
}
template <std::same_as<Lanes> V>
ARRIRAW_FORCE_INLINE V absOf(V v) {
    return V(LaneBits(v) & 0x7fffffff);
}
// std::max(lo, v): v where lo < v, else lo.
template <class V>
ARRIRAW_FORCE_INLINE V atLeast(float lo, V v) {
    const V l = V{} + lo;
    return l < v ? v : l;
}
// v where v > 0, else +0 (as v > 0 ? v : 0).
template <class V>
ARRIRAW_FORCE_INLINE V positivePart(V v) {
    return v > 0.0f ? v : V{};
}

struct InterleavedAt {
    const float* p;
    std::ptrdiff_t s;
    ARRIRAW_FORCE_INLINE float operator()(int dy, int dx) const { return p[dy * s + dx]; }
};

struct InterleavedSite {
    std::ptrdiff_t i, s;
    ARRIRAW_FORCE_INLINE InterleavedAt operator()(const float* plane) const { return {plane + i, s}; }
    ARRIRAW_FORCE_INLINE float& out(float* plane) const { return plane[i]; }
};

// `same` points at the sample in its half; `other` at the other half, shifted so that an odd
// offset dx reads other[(dx - 1) / 2] from either half.
struct SplitAt {
    const float* same;
    const float* other;
    std::ptrdiff_t s;
    ARRIRAW_FORCE_INLINE float operator()(int dy, int dx) const {
        return (dx & 1) ? other[dy * s + ((dx - 1) >> 1)] : same[dy * s + (dx >> 1)];
    }
};

struct SplitSite {
    std::ptrdiff_t same, other, s;
    ARRIRAW_FORCE_INLINE SplitAt operator()(const float* plane) const { return {plane + same, plane + other, s}; }
    ARRIRAW_FORCE_INLINE float& out(float* plane) const { return plane[same]; }
};

// Eight sites of a SplitLaneRows<P> row in one half, from the one at `same` on: the same reads as
// SplitAt's, with the other half `shift` from this one.
template <std::ptrdiff_t P, std::ptrdiff_t shift>
struct SplitLanesAt {
    const float* same;
    ARRIRAW_FORCE_INLINE Lanes operator()(int dy, int dx) const {
        Lanes v;
        std::memcpy(&v, same + dy * P + ((dx & 1) ? shift + ((dx - 1) >> 1) : (dx >> 1)), sizeof v);
        return v;
    }
};

// Where a pass stores eight sites' values.
struct LanesStore {
    float* p;
    ARRIRAW_FORCE_INLINE void operator=(const Lanes& v) const { std::memcpy(p, &v, sizeof v); }
};

template <std::ptrdiff_t P, std::ptrdiff_t shift>
struct SplitLanesSite {
    std::ptrdiff_t same;
    ARRIRAW_FORCE_INLINE SplitLanesAt<P, shift> operator()(const float* plane) const { return {plane + same}; }
    ARRIRAW_FORCE_INLINE LanesStore out(float* plane) const { return {plane + same}; }
};

// Reference: site loops visit the sites one by one; fast: fillSites' whole-row form in `tmp`
// (one row).
template <bool Reference>
struct InterleavedRows {
    std::ptrdiff_t s;
    float* tmp;

    explicit InterleavedRows(std::ptrdiff_t stride, float* rowScratch = nullptr) : s(stride), tmp(rowScratch) {}

    // body(site) for every column of row y in [x0, x1).
    template <class F>
    ARRIRAW_FORCE_INLINE void forEachPosition(int y, int x0, int x1, F body,
                                              SiteVisits = SiteVisits::once) const {
        for (int x = x0; x < x1; ++x) body(InterleavedSite{y * s + x, s});
    }
    // The same for the columns of parity p.
    template <class F>
    ARRIRAW_FORCE_INLINE void forEachOfParity(int p, int y, int x0, int x1, F body,
                                              SiteVisits = SiteVisits::once) const {
        for (int x = x0 + ((x0 ^ p) & 1); x < x1; x += 2) body(InterleavedSite{y * s + x, s});
    }
    // dst at the sites of row y in [x0, x1) whose greenness is `green` set to value(site).
    template <class F>
    ARRIRAW_FORCE_INLINE void forEachSite(const CfaPhase& cfa, int y, int x0, int x1, bool green, float* dst,
                                          F value, SiteVisits = SiteVisits::once) const {
        fillSites<Reference>(cfa, y, x0, x1, green, dst + y * s, tmp,
                             [&](int x) ARRIRAW_INLINE_LAMBDA { return value(InterleavedSite{y * s + x, s}); });
    }

    // An interleaved row of `width` samples into a row of this layout, through f.
    template <class F>
    ARRIRAW_FORCE_INLINE void fromInterleaved(const float* __restrict src, float* __restrict row, int width,
                                              F f) const {
        for (int x = 0; x < width; ++x) row[x] = f(src[x]);
    }
    // Columns [x0, x0 + n) of a row of this layout, interleaved into dst through f.
    template <class F>
    ARRIRAW_FORCE_INLINE void toInterleaved(const float* __restrict row, float* __restrict dst, int x0, int n,
                                            F f) const {
        for (int x = 0; x < n; ++x) dst[x] = f(row[x0 + x]);
    }
};

// The row loops that split layouts build on their forEachOfParity, which visits one half of a row.
template <class Rows>
struct ParitySiteLoops {
    template <class F>
    ARRIRAW_FORCE_INLINE void forEachPosition(int y, int x0, int x1, F body,
                                              SiteVisits visits = SiteVisits::once) const {
        layout().forEachOfParity(0, y, x0, x1, body, visits);
        layout().forEachOfParity(1, y, x0, x1, body, visits);
    }
    template <class F>
    ARRIRAW_FORCE_INLINE void forEachSite(const CfaPhase& cfa, int y, int x0, int x1, bool green, float* dst,
                                          F value, SiteVisits visits = SiteVisits::once) const {
        layout().forEachOfParity(
            cfa.isGreen(0, y) == green ? 0 : 1, y, x0, x1,
            [&](const auto& site) ARRIRAW_INLINE_LAMBDA { site.out(dst) = value(site); }, visits);
    }

private:
    ARRIRAW_FORCE_INLINE const Rows& layout() const { return static_cast<const Rows&>(*this); }
};

struct SplitRows : ParitySiteLoops<SplitRows> {
    static constexpr int block = 8;  // one AVX2 vector of floats
    std::ptrdiff_t s;
    std::ptrdiff_t odd;  // where a row's odd columns start, after its (width + 1) / 2 even ones

    SplitRows(std::ptrdiff_t stride, int width) : s(stride), odd((width + 1) / 2) {}

    ARRIRAW_FORCE_INLINE std::ptrdiff_t half(int parity) const { return parity ? odd : 0; }

    template <class F>
    ARRIRAW_FORCE_INLINE void forEachOfParity(int p, int y, int x0, int x1, F body,
                                              SiteVisits visits = SiteVisits::once) const {
        const std::ptrdiff_t row = y * s, same = row + half(p), other = row + half(1 - p) + p;
        const int k0 = (x0 - p + 1) >> 1, k1 = (x1 - p + 1) >> 1;
        // No lane reads another's store: a site pass reads the plane it writes only at the other
        // kind of site or on other rows, the other passes write planes they do not read.
        if (visits == SiteVisits::once || k1 - k0 < block) {
#pragma GCC ivdep
            for (int k = k0; k < k1; ++k) body(SplitSite{same + k, other + k, s});
            return;
        }
        // Whole blocks, the last ending at k1 (the remainder's sites computed a second time).
        const int kBlocks = k0 + ((k1 - k0) & ~(block - 1));
#pragma GCC ivdep
        for (int k = k0; k < kBlocks; ++k) body(SplitSite{same + k, other + k, s});
        if (kBlocks < k1) {
            const std::ptrdiff_t last = k1 - block;
#pragma GCC ivdep
            for (int j = 0; j < block; ++j) body(SplitSite{same + last + j, other + last + j, s});
        }
    }

    template <class F>
    ARRIRAW_FORCE_INLINE void fromInterleaved(const float* src, float* row, int width, F f) const {
        deinterleave(src, row, row + odd, width / 2, f);
        if (width & 1) row[width / 2] = f(src[width - 1]);
    }
    template <class F>
    ARRIRAW_FORCE_INLINE void toInterleaved(const float* row, float* dst, int x0, int n, F f) const {
        // Columns x0, x0 + 2, ... in x0's half, x0 + 1, x0 + 3, ... in the other.
        const float* a = row + half(x0 & 1) + (x0 >> 1);
        interleave(a, row + half(~x0 & 1) + ((x0 + 1) >> 1), dst, n / 2, f);
        if (n & 1) dst[n - 1] = f(a[n / 2]);
    }

private:
    template <class F>
    ARRIRAW_FORCE_INLINE static void deinterleave(const float* __restrict src, float* __restrict even,
                                                  float* __restrict odds, int pairs, F f) {
        for (int k = 0; k < pairs; ++k) {
            even[k] = f(src[2 * k]);
            odds[k] = f(src[2 * k + 1]);
        }
    }
    template <class F>
    ARRIRAW_FORCE_INLINE static void interleave(const float* __restrict a, const float* __restrict b,
                                                float* __restrict dst, int pairs, F f) {
        for (int j = 0; j < pairs; ++j) {
            dst[2 * j] = f(a[j]);
            dst[2 * j + 1] = f(b[j]);
        }
    }
};

// The AVX2 kernels' pitch: buffers of the renderer's default tiles (512 columns and the refined
// tier's halo of 18 each side) and narrower; not a power of two, so that the rows a pass reads
// do not share cache sets.
inline constexpr int laneRowPitch = 560;

// Split rows of a fixed pitch P (a multiple of 16, so that both halves start 32-byte aligned), for
// buffers up to P wide; the passes run eight sites per step (see the top of this file). A row's
// end runs its last sites one by one, or, where they may be visited twice, as a last vector
// ending at the row's end; rows shorter than a vector run one by one.
template <std::ptrdiff_t P>
struct SplitLaneRows : ParitySiteLoops<SplitLaneRows<P>> {
    static_assert(P % 16 == 0);
    static constexpr int block = 8;
    static constexpr std::ptrdiff_t s = P, odd = P / 2;

    static constexpr std::ptrdiff_t half(int parity) { return parity ? odd : 0; }

    template <class F>
    ARRIRAW_FORCE_INLINE void forEachOfParity(int p, int y, int x0, int x1, F body,
                                              SiteVisits visits = SiteVisits::once) const {
        if (p)
            sitesOfParity<1>(y, x0, x1, body, visits);
        else
            sitesOfParity<0>(y, x0, x1, body, visits);
    }

    template <class F>
    ARRIRAW_FORCE_INLINE void fromInterleaved(const float* src, float* row, int width, F f) const {
        rows().fromInterleaved(src, row, width, f);
    }
    template <class F>
    ARRIRAW_FORCE_INLINE void toInterleaved(const float* row, float* dst, int x0, int n, F f) const {
        rows().toInterleaved(row, dst, x0, n, f);
    }

private:
    ARRIRAW_FORCE_INLINE static SplitRows rows() { return SplitRows(P, P); }
    template <int p, class F>
    ARRIRAW_FORCE_INLINE void sitesOfParity(int y, int x0, int x1, F body, SiteVisits visits) const {
        constexpr std::ptrdiff_t shift = half(1 - p) + p - half(p);
        const std::ptrdiff_t same = y * P + half(p);
        const int k0 = (x0 - p + 1) >> 1, k1 = (x1 - p + 1) >> 1;
        int k = k0;
        // No lane reads another's store (see SplitRows::forEachOfParity).
        for (; k + block <= k1; k += block) body(SplitLanesSite<P, shift>{same + k});
        if (k == k1) return;
        if (visits == SiteVisits::mayRepeat && k1 - k0 >= block) {
            body(SplitLanesSite<P, shift>{same + k1 - block});
            return;
        }
        for (; k < k1; ++k) body(SplitSite{same + k, same + shift + k, P});
    }
};

// The planes of RCD and the refined tier: the reference twins keep the interleaved order and
// visit sites one by one, the fast forms split rows.
template <bool Reference>
ARRIRAW_FORCE_INLINE auto multiPassRows(std::ptrdiff_t stride, int width) {
    if constexpr (Reference)
        return InterleavedRows<true>(stride);
    else
        return SplitRows(stride, width);
}

} // namespace ArriRaw::render
