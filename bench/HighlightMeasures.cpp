/*
 * Scores a decoded picture against the true one around clipped highlights. scoreHighlights
 * converts both to CIELAB, marks the band near clipped pixels, then makes one pass over the
 * picture inside the border: clipped pixels feed the colour measures, and unclipped ones in the
 * band feed the zipper measure. Sums become means at the end, and a measure with no pixels to
 * average becomes NaN rather than a perfect zero.
 */
#include "HighlightMeasures.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double degrees = 180 / pi;
constexpr int border = measureBorder;
constexpr int bandReach = 4;     // the band: within this many pixels (Chebyshev) of a clipped pixel
constexpr double hueChroma = 5;  // below this C* the truth's hue is not measured

// The two branches meet at t = (6/29)^3, about 0.008856: the cube root gives 6/29, and the line
// gives 2/29 + 4/29. The line keeps the slope finite near black.
double labCurve(double t)
{
    constexpr double e = 6.0 / 29;
    return t > e * e * e ? std::cbrt(t) : t / (3 * e * e) + 4.0 / 29;
}

// The 2-pixel chroma energy at (x, y): for a* and b* along both axes, the square of the second
// difference ch(x-1) - 2 ch(x) + ch(x+1), divided by 16, so that a zipper ch(x) = A (-1)^x along
// one axis in one channel scores A^2.
double zipperEnergy(const std::vector<Lab>& lab, int width, int x, int y)
{
    // Reads the four direct neighbours without a bounds check, so x and y must lie at least one
    // pixel inside the image; the border in scoreHighlights sees to that.
    const auto at = [&](int px, int py) -> const Lab& { return lab[std::size_t(py) * width + px]; };
    double sum = 0;
    for (double Lab::*ch : {&Lab::a, &Lab::b}) {
        const double c = at(x, y).*ch;
        // For a zipper -A, A, -A this is -A - 2A - A = -4A, whose square over 16 is A^2. An even
        // ramp such as 1, 2, 3 gives 0, so smooth gradients do not count.
        const double dx = at(x - 1, y).*ch - 2 * c + at(x + 1, y).*ch;
        const double dy = at(x, y - 1).*ch - 2 * c + at(x, y + 1).*ch;
        sum += dx * dx + dy * dy;
    }
    return sum / 16;
}

std::vector<Lab> labImage(const Rgb& image)
{
    std::vector<Lab> lab(std::size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) lab[std::size_t(y) * image.width + x] = labFromLinear(image.at(x, y));
    return lab;
}

// 1 where a clipped pixel lies within bandReach (Chebyshev), separably.
std::vector<std::uint8_t> nearClipped(const std::vector<std::uint8_t>& clip, int width, int height)
{
    // A row pass followed by a column pass marks the full square: a clipped pixel at (10, 10)
    // first marks x 6 to 14 in its row, then y 6 to 14 in those columns. Clipped pixels are marked
    // too, so the caller has to tell them from the band.
    std::vector<std::uint8_t> rows(clip.size()), out(clip.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool any = false;
            for (int dx = std::max(0, x - bandReach); dx <= std::min(width - 1, x + bandReach) && !any; ++dx)
                any = clip[std::size_t(y) * width + dx] != Unclipped;
            rows[std::size_t(y) * width + x] = any;
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool any = false;
            for (int dy = std::max(0, y - bandReach); dy <= std::min(height - 1, y + bandReach) && !any; ++dy)
                any = rows[std::size_t(dy) * width + x] != 0;
            out[std::size_t(y) * width + x] = any;
        }
    return out;
}

} // namespace

Lab labFromLinear(const float* rgb)
{
    // Negative components, which a decoder may give for saturated colours, count as 0.
    const double r = std::max(0.0f, rgb[0]), g = std::max(0.0f, rgb[1]), b = std::max(0.0f, rgb[2]);
    // Rec.709 to XYZ; the white is the matrix's row sums, so that RGB 1, 1, 1 has a* = b* = 0.
    const double X = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double Y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double Z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labCurve(X / 0.9504700), fy = labCurve(Y / 1.0000001), fz = labCurve(Z / 1.0888300);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// The CIEDE2000 difference with unit weights. Angles are held in degrees, and dividing by the
// constant degrees turns them into radians for the trigonometric calls.
double ciede2000(const Lab& x, const Lab& y)
{
    const double c1 = std::hypot(x.a, x.b), c2 = std::hypot(y.a, y.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a* near the neutral axis: g is 0.5 at zero chroma and falls towards 0 as chroma
    // grows well past 25.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7))));
    const double a1 = (1 + g) * x.a, a2 = (1 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b), cp2 = std::hypot(a2, y.b);
    const auto hueOf = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = std::atan2(b, a) * degrees;
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hueOf(x.b, a1), h2 = hueOf(y.b, a2);
    const double dL = y.L - x.L, dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        // Takes the shorter way round the circle: from 350 to 10 the difference is -340, which
        // becomes 20.
        dh = h2 - h1;
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 / degrees);
    const double lMean = (x.L + y.L) / 2, cpMean = (cp1 + cp2) / 2;
    // If one colour is grey its hue is 0, so the undivided sum is the other colour's hue.
    // Otherwise the mean must lie on the shorter arc: 350 and 10 differ by more than 180 and sum
    // to 360, which gives 0, not 180.
    double hMean = h1 + h2;
    if (cp1 * cp2 != 0) {
        if (std::abs(h1 - h2) <= 180)
            hMean /= 2;
        else
            hMean = h1 + h2 < 360 ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double t = 1 - 0.17 * std::cos((hMean - 30) / degrees) + 0.24 * std::cos(2 * hMean / degrees) +
                     0.32 * std::cos((3 * hMean + 6) / degrees) - 0.20 * std::cos((4 * hMean - 63) / degrees);
    // The rotation term acts on blues: dTheta peaks at 30 degrees for a mean hue of 275 and fades
    // quickly to either side.
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rc = 2 * std::sqrt(cpMean7 / (cpMean7 + std::pow(25.0, 7)));
    const double sl = 1 + 0.015 * (lMean - 50) * (lMean - 50) / std::sqrt(20 + (lMean - 50) * (lMean - 50));
    const double sc = 1 + 0.045 * cpMean, sh = 1 + 0.015 * cpMean * t;
    const double rt = -std::sin(2 * dTheta / degrees) * rc;
    return std::sqrt((dL / sl) * (dL / sl) + (dC / sc) * (dC / sc) + (dH / sh) * (dH / sh) + rt * (dC / sc) * (dH / sh));
}

HighlightScores scoreHighlights(const Rgb& truth, const Rgb& decoded, const std::vector<std::uint8_t>& clip)
{
    HighlightScores s;
    const int w = truth.width, h = truth.height;
    // A side of 16 pixels or less leaves nothing inside the border, so it is refused like
    // mismatched sizes, with NaN in the scores.
    if (decoded.width != w || decoded.height != h || clip.size() != std::size_t(w) * h || w <= 2 * border ||
        h <= 2 * border) {
        s.deltaE = s.deltaEPart = s.deltaL = s.hueError = s.tint = s.zipper = NAN;
        return s;
    }
    const std::vector<Lab> labTruth = labImage(truth), labDecoded = labImage(decoded);
    const std::vector<std::uint8_t> near = nearClipped(clip, w, h);
    std::size_t nClipped = 0, nAll = 0, nHue = 0, nBand = 0;
    double zipperTruth = 0, zipperDecoded = 0;
    for (int y = border; y < h - border; ++y)
        for (int x = border; x < w - border; ++x) {
            const std::size_t i = std::size_t(y) * w + x;
            const Lab& t = labTruth[i];
            const Lab& d = labDecoded[i];
            if (clip[i] == Unclipped) {
                if (near[i]) {
                    zipperTruth += zipperEnergy(labTruth, w, x, y);
                    zipperDecoded += zipperEnergy(labDecoded, w, x, y);
                    ++nBand;
                }
                continue;
            }
            ++nClipped;
            const double e = ciede2000(t, d);
            s.deltaE += e;
            if (clip[i] == SomeClipped) s.deltaEPart += e;
            // Signed, unlike deltaE: positive where the decoded pixel is lighter than the truth.
            s.deltaL += d.L - t.L;
            if (std::hypot(t.a, t.b) >= hueChroma) {
                double dh = std::abs(std::atan2(d.b, d.a) - std::atan2(t.b, t.a)) * degrees;
                // The two atan2 angles can differ by up to 360: 170 against -170 gives 340, which
                // folds to 20.
                s.hueError += dh > 180 ? 360 - dh : dh;
                ++nHue;
            }
            if (clip[i] == AllClipped) {
                // Chroma as a percentage of lightness, so C* 2 at L* 80 scores 2.5. The floor
                // avoids a division by zero on black.
                s.tint += 100 * std::hypot(d.a, d.b) / std::max(d.L, 1e-6);
                ++nAll;
            }
        }
    s.deltaE = nClipped ? s.deltaE / double(nClipped) : NAN;
    // The difference counts the clipped pixels that are not AllClipped; it is tested first because
    // it may be 0.
    s.deltaEPart = nClipped > nAll ? s.deltaEPart / double(nClipped - nAll) : NAN;
    s.deltaL = nClipped ? s.deltaL / double(nClipped) : NAN;
    s.hueError = nHue ? s.hueError / double(nHue) : NAN;
    s.tint = nAll ? s.tint / double(nAll) : NAN;
    // Subtracting the truth's energy leaves out fine colour detail that belongs to the picture.
    // The score is negative where the decoded band is smoother than the truth.
    s.zipper = nBand ? (zipperDecoded - zipperTruth) / double(nBand) : NAN;
    return s;
}

} // namespace bench
