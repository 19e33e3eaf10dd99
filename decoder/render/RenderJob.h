#pragma once
// The contract between the decoder's front end (header validation, settings, geometry) and the
// renderer. The front end hands over only validated values: every rectangle lies inside the
// raster, the image data lies inside the file, sizes are even and within the decoder's limits.
#include <cstddef>
#include <cstdint>

#include <Imath/half.h>

#include "ArriRaw/CfaPhase.h"
#include "ArriRaw/Enums.h"
#include "ArriRaw/ErrorValue.h"
#include "ArriRaw/Limits.h"

namespace ArriRaw::render {

// Half-open rectangle [x, x + width) x [y, y + height).
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Colour of the stored raster's pixel (0, 0) and its right neighbour.
enum class CfaLayout { GreenRedBlueGreen, GreenBlueRedGreen };

// The colour filter over every stored pixel: green where x + y is even, row 0's other colour red
// (GreenRedBlueGreen) or blue (GreenBlueRedGreen). The one statement of that rule; every reader of
// the mosaic and the file writer take it from here.
inline CfaPhase rasterPhase(CfaLayout layout) noexcept {
    CfaPhase phase;
    phase.greenParity = 0;
    const bool redFirst = layout == CfaLayout::GreenRedBlueGreen;
    phase.rowColor[0] = redFirst ? Red : Blue;
    phase.rowColor[1] = redFirst ? Blue : Red;
    return phase;
}

// The stored mosaic, as the header describes it.
struct SourceFormat {
    int rasterWidth = 0, rasterHeight = 0;  // stored samples per row and rows
    int dataType = 1;                       // 1 12-bit packed, 2 12-bit in 16-bit words, 4 16-bit
    int dataSpace = 0;                      // 0 linear, 1 LogC3 (EI 800, sensor-signal form)
    std::uint64_t dataOffset = 0;           // first image byte from the start of the file
    CfaLayout cfa = CfaLayout::GreenRedBlueGreen;
    Rect area;                              // the area to render, in raster coordinates
    float blackLevel = 16;                  // in stored units
    float whiteLevel = 4095;                // in stored units (full scale)
    float whiteBalance[3] = {1, 1, 1};      // gains for R, G, B
    bool whiteBalanceApplied = false;       // camera already applied the gains
    bool hasColorMatrix = false;            // colorMatrix holds native -> AWG (3x4, row by row)
    float colorMatrix[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    std::uint32_t whiteBalanceKelvin = 5600;  // for the matrix fallback when hasColorMatrix is false
};

// What to make of it.
struct RenderSettings {
    int debayerMode = ADA_5_SW;       // DeBayeringMode number
    int colorSpace = LogC_WideGamut;  // ColorSpace number
    int exposureIndex = limits::defaultIso;
    int sharpness = limits::defaultSharpness;  // applied as an unsharp mask after resampling only
    Rect crop;               // part of SourceFormat::area (area coordinates) that fills the output
    int proxyDivisor = 1;    // 1, 2 or 4: bin the mosaic instead of demosaicing
    int outWidth = 0, outHeight = 0;  // final size; resample crop (binned if proxy) to it
    int numThreads = 0;      // <= 0: every hardware thread
};

template <class T>
struct OutputPlanes {
    T* plane[3] = {nullptr, nullptr, nullptr};  // R, G, B
    std::size_t strideBytes = 0;
    int pixelStep = 1;          // samples between horizontal neighbours (3: one interleaved RGB buffer)
    int width = 0, height = 0;  // equal to outWidth x outHeight
};

// The checks on the settings against an area of areaWidth x areaHeight: colour space, exposure
// index, crop, proxy divisor and the scale from the work size to the output (1/16..8 per axis).
// renderFrame makes them after its checks on the source; the decoder's setup makes them first,
// with the same messages.
ErrorValue validateRenderSettings(int areaWidth, int areaHeight, const RenderSettings& settings) noexcept;

// Renders the frame into the planes, writing every sample once. `file` is the whole file.
ErrorValue renderFrame(const SourceFormat& source, const RenderSettings& settings,
                       const std::uint8_t* file, std::size_t fileSize, const OutputPlanes<std::uint16_t>& out) noexcept;
ErrorValue renderFrame(const SourceFormat& source, const RenderSettings& settings,
                       const std::uint8_t* file, std::size_t fileSize, const OutputPlanes<half>& out) noexcept;

} // namespace ArriRaw::render
