#pragma once
// The colour matrices the renderer uses: camera native -> ALEXA Wide Gamut, and AWG to each
// output's primaries.
#include <array>
#include <cstdint>

namespace ArriRaw::render {

using Matrix3 = std::array<double, 9>;    // row by row
using Matrix34 = std::array<double, 12>;  // 3x3 plus an offset column, row by row

Matrix3 multiply(const Matrix3& a, const Matrix3& b);
Matrix3 inverse(const Matrix3& m);
Matrix34 multiply(const Matrix3& a, const Matrix34& b);
Matrix34 toMatrix34(const Matrix3& m);
Matrix34 scaled(const Matrix34& m, double factor);

inline constexpr Matrix3 identity3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};

inline constexpr Matrix3 awgToAp0 = {0.6802055051, 0.2361366016,  0.0836578933,   //
                                     0.0854149797, 1.0174708786,  -0.1028858583,  //
                                     0.0020565217, -0.0625625004, 1.0605059787};
inline constexpr Matrix3 awgToRec709 = {1.6175234363,  -0.5372866222, -0.0802368141,  //
                                        -0.0705727409, 1.3346130623,  -0.2640403214,  //
                                        -0.0211017280, -0.2269538752, 1.2480556033};
inline constexpr Matrix3 awgToRec2020 = {0.9906881186, 0.0925396561,  -0.0832277747,  //
                                         0.0466322344, 1.1875268519,  -0.2341590862,  //
                                         0.0014035887, -0.0946020038, 1.0931984151};
inline constexpr Matrix3 awgToP3Dci = {1.4081398809,  -0.3081558799, -0.0999840010,  //
                                       -0.0109227769, 1.2682777249,  -0.2573549480,  //
                                       0.0025877412,  -0.1324616952, 1.1298739540};
inline constexpr Matrix3 awgToP3D65 = {1.3178221644,  -0.2049532374, -0.1128689270,  //
                                       -0.0145377407, 1.2724768520,  -0.2579391113,  //
                                       0.0033087258,  -0.1192017252, 1.1158929994};
inline constexpr Matrix3 awgToP3D60 = {1.2903374355,  -0.1769492835, -0.1133881520,  //
                                       -0.0156848546, 1.2737228766,  -0.2580380221,  //
                                       0.0028838061,  -0.1248737964, 1.1219899902};
// Film-style matrix applied to LogC AWG log values.
inline constexpr Matrix3 logCFilm = {1.271103,  -0.284279, 0.013176,   //
                                     -0.127165, 1.436429,  -0.309264,  //
                                     -0.129927, -0.510286, 1.640214};
// Luminance of AWG.
inline constexpr std::array<double, 3> awgLuminance = {0.291954, 0.823841, -0.115795};

// White-balanced camera native -> ACES AP0 for a correlated colour temperature: ARRI's published
// per-CCT matrices (2000 K .. 11000 K), interpolated linearly in 1/CCT and clamped at the ends.
Matrix3 nativeToAp0ForCct(double kelvin);

// Camera native -> AWG when the file carries no matrix.
Matrix34 fallbackNativeToAwg(std::uint32_t kelvin);

} // namespace ArriRaw::render
