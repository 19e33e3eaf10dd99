#pragma once
// Writes synthetic .ari files: a header record filled from a short description, and a mosaic of
// sensor code values packed as the file's data type. The arriwriter library, used by the tests,
// the benchmarks and `ari make`; libarriraw never calls it. Unlike the decoder, these functions
// throw std::invalid_argument on a description they cannot write, because their callers are
// tools, not a host process.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ArriRawMeta/ArriFileHeaderV3.h"

namespace ArriRaw {

// Raw sensor code values, one per stored pixel, row by row, in the units of the file's samples
// (0..4095 for data types 1 and 2, 0..65535 for data type 4).
struct MosaicImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint16_t> codes;

    std::uint16_t& at(int x, int y) { return codes[static_cast<std::size_t>(y) * width + x]; }
    std::uint16_t at(int x, int y) const { return codes[static_cast<std::size_t>(y) * width + x]; }
};

// Linear camera-native RGB scene values (0.18 is mid grey), interleaved R G B, row by row.
struct LinearRgbImage {
    int width = 0;
    int height = 0;
    std::vector<float> rgb;  // width * height * 3

    float* pixel(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
    const float* pixel(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// What to write. Every field maps onto the header record; editHeader runs last and may set any
// field of the record directly (including ones that make the file invalid).
struct ArriFileFields {
    int width = 2880;                    // stored raster
    int height = 1620;
    int dataType = 1;                    // 1 12-bit packed, 2 12-bit in 16-bit words, 4 16-bit
    int dataSpace = 0;                   // 0 linear, 1 LogC (sensor-signal form, EI 800)
    std::uint32_t dataOffset = 4096;     // where the image data starts; >= 4096
    std::uint32_t byteOrder = 0x12345678;  // stored little-endian: bytes 78 56 34 12
    std::optional<ArriRawMeta::SensorArea> activeArea;  // default: the whole raster
    std::optional<ArriRawMeta::SensorArea> fullArea;    // default: the whole raster
    std::string cameraType = "ALEXA";    // up to 8 bytes; "ALEXA65"/"ALEXALF" are blue-green
    std::array<float, 3> whiteBalanceFactors = {1.0f, 1.0f, 1.0f};
    bool whiteBalanceApplied = false;
    std::uint32_t whiteBalanceKelvin = 5600;
    int exposureIndex = 800;
    std::optional<int> blackLevel;       // not set: the decoder uses 16 (12-bit) or 256 (16-bit)
    std::optional<std::array<float, 12>> colorMatrix;  // native -> AWG, 3x4; not set: NaN
    std::uint32_t targetColorSpace = 2;  // 0, 1, 2, 3
    int sharpness = 50;
    float lensSqueeze = 1.0f;
    std::uint32_t flip = 0;
    std::uint32_t headerVersion = 3;
    std::uint32_t contentVersion = 8;
    std::function<void(ArriRawMeta::ArriFileHeaderV3&)> editHeader;
};

enum class Scene { Gradient, ColorChart, ZonePlate, Flat, Highlights };

// The header record the fileFields describe (editHeader applied). Unused fields carry their not-set
// markers, text fields are zero-filled.
ArriRawMeta::ArriFileHeaderV3 makeHeader(const ArriFileFields& fileFields);

// The image data bytes of a mosaic in the given data type (1, 2 or 4). Refuses codes beyond the
// type's range.
std::vector<std::uint8_t> packMosaic(const MosaicImage& mosaic, int dataType);

// A whole file: header, zero padding up to fileFields.dataOffset, packed data. The mosaic must have the
// raster size of fileFields.
std::vector<std::uint8_t> makeArriFile(const ArriFileFields& fileFields, const MosaicImage& mosaic);

// Sensor code values that the decoder turns back into `image` (which must have the raster size):
// each pixel keeps the channel of its colour filter, divided by the white-balance gain (unless
// applied in camera), scaled for the exposure index, black added, LogC-encoded for data space 1,
// rounded and clipped to the data type's range.
MosaicImage mosaicFromLinearRgb(const ArriFileFields& fileFields, const LinearRgbImage& image);

// Built-in deterministic scenes in linear camera-native RGB.
//   Gradient:   neutral ramp, left to right from 8 stops below to 5 stops above mid grey.
//   ColorChart: colorChartColumns x colorChartRows flat patches (colorChartPatch, colorChartRect).
//   ZonePlate:  neutral circular zone plate around mid grey, frequency rising to Nyquist at the edges.
//   Flat:       mid grey 0.18 everywhere.
//   Highlights: clipped highlights (highlightDiscs, highlightLamps), meant to be written with
//               highlightWhiteBalance at EI 800.
LinearRgbImage makeScene(Scene scene, int width, int height);

// The highlights scene. Its top half holds three coloured fields, each with a disc far above
// clip in every channel (every photosite clips whatever the exposure index and balance); its
// bottom half a dark field with two small saturated lamps (Gaussian glows) whose cores clip one
// channel at EI 800 under highlightWhiteBalance: the yellow lamp's green (the channel with the
// smallest gain clips first), the red lamp's red (the channel with the largest gain).
// Centres are fractions of the width and height; the disc radius a fraction of the height.
inline constexpr std::array<float, 3> highlightWhiteBalance = {1.6f, 1.0f, 1.3f};
struct HighlightDisc {
    double cx, cy, radius;
    std::array<float, 3> field;  // the field around the disc
};
inline constexpr float highlightDiscValue = 1.0e4f;
inline constexpr HighlightDisc highlightDiscs[] = {
    {1.0 / 6, 0.25, 0.09, {0.25f, 0.08f, 0.06f}},
    {3.0 / 6, 0.25, 0.09, {0.07f, 0.22f, 0.08f}},
    {5.0 / 6, 0.25, 0.09, {0.06f, 0.09f, 0.30f}},
};
inline constexpr std::array<float, 3> highlightDarkField = {0.04f, 0.04f, 0.04f};
struct HighlightLamp {
    double cx, cy;
    double sigma;                 // of the glow, in pixels
    std::array<float, 3> color;  // scene value at the centre (white-balanced camera native)
};
// Yellow: green 1.3x its clip, red 0.9x; red: red 1.3x, green 0.2x (EI 800, highlightWhiteBalance).
inline constexpr HighlightLamp highlightLamps[] = {
    {0.3, 0.75, 8.0, {51.8f, 46.6f, 10.4f}},
    {0.7, 0.75, 8.0, {74.6f, 22.4f, 9.0f}},
};

inline constexpr int colorChartColumns = 6;
inline constexpr int colorChartRows = 4;
// Linear camera-native value of patch `index` (0..23, row by row).
std::array<float, 3> colorChartPatch(int index);
// The patch's pixels in an image of width x height: [x0, x1) x [y0, y1).
struct ChartRect {
    int x0, y0, x1, y1;
};
ChartRect colorChartRect(int index, int width, int height);

// Convenience: the scene, turned into sensor codes for the fileFields, written as a file.
std::vector<std::uint8_t> makeArriFile(const ArriFileFields& fileFields, Scene scene);

} // namespace ArriRaw
