/*
 * Renders camera RGB to Rec709 display codes through curve decode, 3x3 matrix, clip and display
 * curve. The two curves are costly per sample, so they are tabulated where the input allows it,
 * and the pixel loop is mostly lookups. Curve constants and primaries come from the frame's
 * attributes, with fallbacks when these are missing or unusable.
 */
#include "picture/TechnicalView.h"

#include <Imath/half.h>

#include <algorithm>
#include <cmath>

#include "KelFB/ColorSpace.h"
#include "KelFB/FrameBuffer.h"
#include "picture/CameraToRec709.h"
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
            // Each constant falls back on its own when it is missing or not finite.
            return v && std::isfinite(*v) ? *v : double(fallback);
        };
        b = value(KelFB::ColorSpace::LogCBlackOffset(), p.blackOffset);
        c = value(KelFB::ColorSpace::LogCEncodingGain(), p.encodingGain);
        d = value(KelFB::ColorSpace::LogCEncodingOffset(), p.encodingOffset);
        cut = value(KelFB::ColorSpace::LogCLinearCutPoint(), p.linearCutPoint);
        // The slope divides by a * cut + b and the logarithm needs it positive, while the inverse
        // divides by c. If either fails, all four constants are replaced together, so that the
        // curve is not a mix of two sets.
        if (!(c > 0) || !(a * cut + b > 0)) {
            b = p.blackOffset, c = p.encodingGain, d = p.encodingOffset, cut = p.linearCutPoint;
        }
        // The slope of the log part at the cut, so the line continues it without a kink; f then
        // makes the two values equal there.
        e = c * a / ((a * cut + b) * std::log(10.0));
        f = c * std::log10(a * cut + b) + d - e * cut;
    }
    double operator()(double t) const
    {
        // e * cut + f is the cut expressed as a signal value, since t is encoded and cut is
        // linear.
        return t > e * cut + f ? (std::pow(10.0, (t - d) / c) - b) / a : (t - f) / e;
    }
};

double rec709Encode(double linear)
{
    const double l = std::clamp(linear, 0.0, 1.0);
    // The two parts meet near 0.081: 4.5 * 0.018 is 0.081.
    return l < 0.018 ? 4.5 * l : 1.099 * std::pow(l, 0.45) - 0.099;
}

// Untagged primaries are shown as they are.
Rec709Matrix cameraToRec709(const KelFB::FrameBuffer& fb)
{
    const auto xy = readerhost::taggedChromaticities(fb);
    return xy ? cameraToRec709Matrix(*xy) : Rec709Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
}

} // namespace

std::vector<std::uint16_t> technicalRec709(const KelFB::FrameBuffer& fb, const FramePixels& pixels)
{
    // Anything not tagged Linear is decoded as LogC, so display-referred frames must be kept out
    // by needsReviewTransform beforehand.
    const bool logC = fb.transferFunction() != KelFB::ColorSpace::Linear();
    const LogCDecode decode(fb);
    const Rec709Matrix m = cameraToRec709(fb);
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
    // Steps by whole RGB triples, so the sample count must be a multiple of three.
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
            // The pixel is a row vector: m[0], m[3] and m[6] weight red, green and blue for the
            // output's red.
            const float v = rgb[0] * m[c] + rgb[1] * m[3 + c] + rgb[2] * m[6 + c];
            // Adding 0.5 makes the cast round to nearest; 1.0 gives 65535.5 and so the last entry,
            // 65535. NaN would pass through the clamp and has no valid index, so non-finite values
            // become black.
            const float index = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f : 0.0f;
            out[i + c] = displayCode[static_cast<std::size_t>(index)];
        }
    }
    return out;
}

} // namespace ari
