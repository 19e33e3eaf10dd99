#pragma once
// Demosaicing in a square-root domain. Linear light is a poor domain for interpolation: an
// error of 0.001 is invisible in a highlight and a whole stop in a shadow, and colour
// differences are far from constant across a luminance edge. Interpolating sqrt(signal) (close
// to the eye's response, and the transform that makes photon noise the same at every level)
// spreads the error evenly over the tonal range; the result is squared back to linear. On
// scikit-image's photographs this gains 1.5-4 dB in every tier that uses it.
//
// f(v) = sqrt(v + toe) - sqrt(toe), odd-symmetric for samples below black: the toe (one 12-bit
// code) keeps the curve's slope finite where the read noise lives, so noise around black
// is interpolated almost linearly instead of being stretched by the square root's infinite slope.
// A saturated colour carries a darker channel's noise scaled by the square root of their ratio
// (colour differences in linear light: 1x, colour ratios: the full ratio).
//
// sqrt is correctly rounded and toe is a power of two, so fast and reference forms agree to the bit.
#include <cmath>
#include <cstddef>

#include "render/CpuDispatch.h"
#include "render/demosaic/DemosaicPlaneRows.h"
#include "render/MosaicTile.h"

namespace ArriRaw::render {

namespace squareRootDetail {
inline constexpr float toe = 1.0f / 4096.0f;
inline constexpr float toeRoot = 1.0f / 64.0f;  // sqrt(toe)
} // namespace squareRootDetail

ARRIRAW_FORCE_INLINE float toSquareRoot(float v) {
    using namespace squareRootDetail;
    return std::copysign(std::sqrt(std::fabs(v) + toe) - toeRoot, v);
}
ARRIRAW_FORCE_INLINE float fromSquareRoot(float v) {
    using namespace squareRootDetail;
    const float a = std::fabs(v) + toeRoot;
    return std::copysign(a * a - toe, v);
}

// The mosaic in the square-root domain, in `plane` (rows.s * in.height floats) laid out as
// `rows` says (DemosaicPlaneRows.h): the multi-pass kernels enter their layout here.
template <class Rows>
ARRIRAW_FORCE_INLINE MosaicView squareRootMosaic(const MosaicView& in, float* plane, const Rows& rows) {
    for (int y = 0; y < in.height; ++y)
        rows.fromInterleaved(in.row(y), plane + y * rows.s, in.width, [](float v) { return toSquareRoot(v); });
    MosaicView view = in;
    view.data = plane;
    view.stride = rows.s;
    return view;
}
ARRIRAW_FORCE_INLINE MosaicView squareRootMosaic(const MosaicView& in, float* plane) {
    return squareRootMosaic(in, plane, InterleavedRows<true>(in.stride));
}

// The central out.width x out.height part of buffer-sized square-root planes (laid out as `rows`
// says, `halo` samples in from the edge) back to linear and interleaved into `out`, in one pass.
template <class Rows>
ARRIRAW_FORCE_INLINE void squareCentreInto(const float* const planes[3], const Rows& rows, int halo,
                                           const RgbView& out) {
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < out.height; ++y)
            rows.toInterleaved(planes[c] + (y + halo) * rows.s, out.row(c, y), halo, out.width,
                               [](float v) { return fromSquareRoot(v); });
}
ARRIRAW_FORCE_INLINE void squareCentreInto(const float* const planes[3], std::ptrdiff_t stride, int halo,
                                           const RgbView& out) {
    squareCentreInto(planes, InterleavedRows<true>(stride), halo, out);
}

// Back to linear, in place.
ARRIRAW_FORCE_INLINE void squareRgb(const RgbView& out) {
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < out.height; ++y) {
            float* __restrict d = out.row(c, y);
            for (int x = 0; x < out.width; ++x) d[x] = fromSquareRoot(d[x]);
        }
}

} // namespace ArriRaw::render
