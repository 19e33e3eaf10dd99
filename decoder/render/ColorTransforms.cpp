/*
 * Provides the small 3x3 and 3x4 matrix arithmetic behind the colour conversions, plus a camera
 * matrix derived from a colour temperature. Colours are treated as column vectors, so the
 * right-hand factor of a product acts first. The fallback path interpolates a native to AP0
 * matrix, puts the inverse of the AWG to AP0 matrix in front of it and widens the product with a
 * zero offset column.
 */
#include "render/ColorTransforms.h"

#include <algorithm>
#include <cmath>

namespace ArriRaw::render {

Matrix3 multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
    return r;
}

// The offset column of b passes through a like the others, since a(Bx + o) = (aB)x + ao.
Matrix34 multiply(const Matrix3& a, const Matrix34& b) {
    Matrix34 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) r[i * 4 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[4 + j] + a[i * 3 + 2] * b[8 + j];
    return r;
}

Matrix3 inverse(const Matrix3& m) {
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    // Cofactors of the first row: they give the determinant and, once divided by it, the first
    // column of the result.
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double det = a * A + b * B + c * C;
    // Only an exactly zero determinant is caught, and the result is then all zeros. For diag(2, 4,
    // 5), det is 40 and the first element is 20 / 40 = 0.5.
    const double s = det != 0 ? 1.0 / det : 0.0;
    return {A * s, -(b * i - c * h) * s, (b * f - c * e) * s,   //
            B * s, (a * i - c * g) * s,  -(a * f - c * d) * s,  //
            C * s, -(a * h - b * g) * s, (a * e - b * d) * s};
}

Matrix34 toMatrix34(const Matrix3& m) {
    return {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0};
}

// Scales the offset column together with the 3x3 part, so the whole transformed colour is
// multiplied by factor.
Matrix34 scaled(const Matrix34& m, double factor) {
    Matrix34 r = m;
    for (double& v : r) v *= factor;
    return r;
}

namespace {

// Table rows must stay in strictly ascending kelvin order, because the search walks upwards and
// the interpolation divides by the difference of neighbouring reciprocals.
struct CctMatrix {
    double kelvin;
    Matrix3 m;
};

// ARRI ALEXA IDTs as published in the ACES project (EI 800 raw, v3 series).
constexpr CctMatrix nativeToAp0Table[] = {
    {2000, {0.794897, 0.044675, 0.160428, -0.020296, 1.077981, -0.057685, 0.012145, -0.384829, 1.372683}},
    {2100, {0.792200, 0.048665, 0.159136, -0.010492, 1.066360, -0.055868, 0.016825, -0.382243, 1.365418}},
    {2200, {0.789939, 0.053021, 0.157041, -0.002092, 1.057778, -0.055686, 0.020442, -0.377959, 1.357517}},
    {2400, {0.786509, 0.062052, 0.151439, 0.011537, 1.046929, -0.058466, 0.025554, -0.367168, 1.341614}},
    {2600, {0.784282, 0.070865, 0.144852, 0.022122, 1.041631, -0.063753, 0.028916, -0.355789, 1.326872}},
    {2900, {0.782719, 0.083022, 0.134259, 0.034248, 1.039811, -0.074059, 0.032204, -0.340046, 1.307842}},
    {3200, {0.782790, 0.093723, 0.123486, 0.043431, 1.042236, -0.085667, 0.034385, -0.326687, 1.292301}},
    {3500, {0.784065, 0.103060, 0.112875, 0.050690, 1.047016, -0.097707, 0.035987, -0.315607, 1.279620}},
    {3900, {0.787080, 0.113686, 0.099234, 0.058373, 1.055330, -0.113702, 0.037626, -0.303743, 1.266117}},
    {4300, {0.785819, 0.128108, 0.086073, 0.062428, 1.060542, -0.122971, 0.039035, -0.303020, 1.263985}},
    {4700, {0.788969, 0.137209, 0.073821, 0.067712, 1.069232, -0.136944, 0.040314, -0.294560, 1.254246}},
    {5100, {0.793041, 0.144787, 0.062172, 0.072228, 1.078317, -0.150545, 0.041417, -0.287641, 1.246224}},
    {5600, {0.798857, 0.152589, 0.048555, 0.077016, 1.089708, -0.166724, 0.042605, -0.280736, 1.238131}},
    {6500, {0.809931, 0.162741, 0.027328, 0.083731, 1.108667, -0.192397, 0.044166, -0.272038, 1.227872}},
    {7500, {0.821930, 0.171791, 0.006279, 0.089522, 1.128531, -0.218053, 0.045851, -0.265380, 1.219530}},
    {9000, {0.837609, 0.180630, -0.018239, 0.095639, 1.152554, -0.248193, 0.047538, -0.259448, 1.211910}},
    {11000, {0.854158, 0.188306, -0.042465, 0.101107, 1.176949, -0.278055, 0.049112, -0.255040, 1.205928}},
};

} // namespace

Matrix3 nativeToAp0ForCct(double kelvin) {
    constexpr int n = sizeof(nativeToAp0Table) / sizeof(nativeToAp0Table[0]);
    // The negated comparison also catches NaN, which gets the first row.
    if (!(kelvin > nativeToAp0Table[0].kelvin)) return nativeToAp0Table[0].m;
    if (!(kelvin < nativeToAp0Table[n - 1].kelvin)) return nativeToAp0Table[n - 1].m;
    // The upper clamp guarantees that this search stops inside the table. An exact entry such as
    // 3200 ends up as hi, with t = 1.
    int i = 0;
    while (nativeToAp0Table[i + 1].kelvin < kelvin) ++i;
    const CctMatrix& lo = nativeToAp0Table[i];
    const CctMatrix& hi = nativeToAp0Table[i + 1];
    // For 6000 K, between 5600 and 6500, t is about 0.481, where interpolating in kelvin would
    // give 0.444.
    const double t = (1.0 / kelvin - 1.0 / lo.kelvin) / (1.0 / hi.kelvin - 1.0 / lo.kelvin);
    Matrix3 r{};
    for (int k = 0; k < 9; ++k) r[k] = lo.m[k] + t * (hi.m[k] - lo.m[k]);
    return r;
}

// A kelvin of 0 is clamped to the 2000 K row.
Matrix34 fallbackNativeToAwg(std::uint32_t kelvin) {
    return toMatrix34(multiply(inverse(awgToAp0), nativeToAp0ForCct(kelvin)));
}

} // namespace ArriRaw::render
