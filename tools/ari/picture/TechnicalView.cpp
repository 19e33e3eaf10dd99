#include "picture/TechnicalView.h"

#include <Imath/ImathMatrix.h>
#include <Imath/half.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"
#include "readerhost/FrameMetadata.h"

namespace ari {
namespace {

// LogC3: t = c log10(a x + b) + d above the cut, e x + f below, with a = 1 / 0.18 and e, f
// making the two parts meet.
struct LogCDecode {
    double a = 1.0 / 0.18, b = 0, c = 1, d = 0, e = 1, f = 0, cut = 0;

    explicit LogCDecode(const KelFB::FrameBuffer& fb)
    {
        KelFB::LogCTransformParams p;
        KelFB::getLogCCurveParams(p, nullptr, 800.0f);
        const auto value = [&fb](const std::string& name, float fallback) {
            const auto v = readerhost::numberAttribute(fb, name);
            return v && std::isfinite(*v) ? *v : double(fallback);
        };
        b = value(KelFB::ColorSpace::LogCBlackOffset(), p.blackOffset);
        c = value(KelFB::ColorSpace::LogCEncodingGain(), p.encodingGain);
        d = value(KelFB::ColorSpace::LogCEncodingOffset(), p.encodingOffset);
        cut = value(KelFB::ColorSpace::LogCLinearCutPoint(), p.linearCutPoint);
        if (!(c > 0) || !(a * cut + b > 0)) {
            b = p.blackOffset, c = p.encodingGain, d = p.encodingOffset, cut = p.linearCutPoint;
        }
        e = c * a / ((a * cut + b) * std::log(10.0));
        f = c * std::log10(a * cut + b) + d - e * cut;
    }
    double operator()(double t) const
    {
        return t > e * cut + f ? (std::pow(10.0, (t - d) / c) - b) / a : (t - f) / e;
    }
};

double rec709Encode(double linear)
{
    const double l = std::clamp(linear, 0.0, 1.0);
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

// Row vectors: xyz = rgb * rgbToXyz(primaries). Each row is a primary's XYZ, scaled so that
// R = G = B = 1 is the white at luminance 1. Throws std::runtime_error for primaries that span no
// colour space (a y of 0, or all on one line).
Imath::M33d rgbToXyz(const std::array<float, 8>& xy)
{
    const auto xyz = [&xy](int i) {
        const double x = xy[std::size_t(2 * i)], y = xy[std::size_t(2 * i + 1)];
        return Imath::V3d(x / y, 1.0, (1.0 - x - y) / y);
    };
    const Imath::V3d r = xyz(0), g = xyz(1), b = xyz(2), white = xyz(3);
    Imath::M33d primaries(r.x, r.y, r.z, g.x, g.y, g.z, b.x, b.y, b.z);
    const double determinant = primaries.determinant();
    if (!std::isfinite(determinant) || determinant == 0.0 || !std::isfinite(white.x + white.z))
        throw std::runtime_error("the frame's primaries span no colour space");
    const Imath::V3d scale = white * primaries.inverse();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) primaries[row][column] *= scale[row];
    return primaries;
}

Imath::M33f cameraToRec709(const KelFB::FrameBuffer& fb)
{
    const auto xy = readerhost::taggedChromaticities(fb);
    if (!xy) return Imath::M33f();  // untagged primaries: shown as they are
    constexpr std::array<float, 8> rec709{0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.3290f};  // D65
    const Imath::M33d m = rgbToXyz(*xy) * rgbToXyz(rec709).inverse();
    return Imath::M33f(float(m[0][0]), float(m[0][1]), float(m[0][2]), float(m[1][0]), float(m[1][1]), float(m[1][2]),
                       float(m[2][0]), float(m[2][1]), float(m[2][2]));
}

} // namespace

std::vector<std::uint16_t> technicalRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels)
{
    const bool logC = fb.transferFunction() != KelFB::ColorSpace::Linear();
    const LogCDecode decode(fb);
    const Imath::M33f m = cameraToRec709(fb);
    // 16-bit code values all map through one table; half samples go through the curve each.
    std::vector<float> linearOfCode;
    if (!pixels.half) {
        linearOfCode.resize(65536);
        for (int code = 0; code < 65536; ++code) {
            const double signal = code / 65535.0;
            linearOfCode[code] = static_cast<float>(logC ? decode(signal) : signal);
        }
    }
    // The display curve as a table over linear 0..1 in 65535 steps (it clips outside).
    std::vector<std::uint16_t> displayCode(65536);
    for (int i = 0; i < 65536; ++i) displayCode[i] = static_cast<std::uint16_t>(std::lround(rec709Encode(i / 65535.0) * 65535));
    std::vector<std::uint16_t> out(pixels.samples.size());
    for (std::size_t i = 0; i < out.size(); i += 3) {
        float rgb[3];
        for (int c = 0; c < 3; ++c) {
            const std::uint16_t s = pixels.samples[i + c];
            if (pixels.half) {
                half h;
                h.setBits(s);
                rgb[c] = logC ? static_cast<float>(decode(static_cast<float>(h))) : static_cast<float>(h);
            } else {
                rgb[c] = linearOfCode[s];
            }
        }
        for (int c = 0; c < 3; ++c) {
            const float v = rgb[0] * m[0][c] + rgb[1] * m[1][c] + rgb[2] * m[2][c];
            const float index = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f : 0.0f;
            out[i + c] = displayCode[static_cast<std::size_t>(index)];
        }
    }
    return out;
}

} // namespace ari
