// Built-in test scenes in linear camera-native RGB. Deterministic: no randomness, no clock.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "writer/ArriFileWriter.h"

namespace ArriRaw {
namespace {

// Neutrals one stop apart around mid grey, then saturated and natural colours.
constexpr std::array<std::array<float, 3>, colorChartColumns * colorChartRows> chart = {{
    {0.0225f, 0.0225f, 0.0225f}, {0.045f, 0.045f, 0.045f}, {0.09f, 0.09f, 0.09f},
    {0.18f, 0.18f, 0.18f},       {0.36f, 0.36f, 0.36f},    {0.72f, 0.72f, 0.72f},
    {0.30f, 0.05f, 0.05f},       {0.05f, 0.30f, 0.05f},    {0.05f, 0.05f, 0.30f},
    {0.05f, 0.25f, 0.25f},       {0.25f, 0.05f, 0.25f},    {0.25f, 0.25f, 0.05f},
    {0.40f, 0.26f, 0.20f},       {0.18f, 0.11f, 0.08f},    {0.12f, 0.16f, 0.25f},
    {0.10f, 0.14f, 0.06f},       {0.20f, 0.20f, 0.32f},    {0.15f, 0.32f, 0.26f},
    {0.50f, 0.22f, 0.04f},       {0.08f, 0.09f, 0.28f},    {0.40f, 0.10f, 0.14f},
    {0.09f, 0.04f, 0.12f},       {0.30f, 0.40f, 0.07f},    {0.55f, 0.35f, 0.03f},
}};

// Fills the half-open rectangle [x0, x1) x [y0, y1) without clipping, so callers must stay inside
// the image. An empty rectangle writes nothing.
void fill(LinearRgbImage& image, int x0, int y0, int x1, int y1, const std::array<float, 3>& value) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) std::copy(value.begin(), value.end(), image.pixel(x, y));
}

} // namespace

std::array<float, 3> colorChartPatch(int index) {
    if (index < 0 || index >= static_cast<int>(chart.size())) throw std::invalid_argument("no such chart patch");
    return chart[static_cast<std::size_t>(index)];
}

ChartRect colorChartRect(int index, int width, int height) {
    if (index < 0 || index >= static_cast<int>(chart.size())) throw std::invalid_argument("no such chart patch");
    const int col = index % colorChartColumns, row = index / colorChartColumns;
    // Multiplying before dividing makes the right edge of one patch the left edge of the next, so
    // there are no gaps or overlaps when the size does not divide evenly. At width 100, column 1
    // covers 16 to 33 and column 2 covers 33 to 50. Below 6 pixels of width some patches are
    // empty.
    return {col * width / colorChartColumns, row * height / colorChartRows, (col + 1) * width / colorChartColumns,
            (row + 1) * height / colorChartRows};
}

LinearRgbImage makeScene(Scene scene, int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("scene size must be positive");
    // The vector starts at zero, so a scene value without a case below would give a black image.
    LinearRgbImage image{width, height, std::vector<float>(static_cast<std::size_t>(width) * height * 3)};
    switch (scene) {
    case Scene::Flat: fill(image, 0, 0, width, height, {0.18f, 0.18f, 0.18f}); break;
    case Scene::Gradient:
        for (int x = 0; x < width; ++x) {
            // Sampled at pixel centres, so the end stops are approached but not reached: at width
            // 13 the columns lie one stop apart, from -7.5 to +4.5.
            const float v = static_cast<float>(0.18 * std::exp2(-8.0 + 13.0 * (x + 0.5) / width));
            fill(image, x, 0, x + 1, height, {v, v, v});
        }
        break;
    case Scene::ColorChart:
        for (int i = 0; i < static_cast<int>(chart.size()); ++i) {
            const ChartRect r = colorChartRect(i, width, height);
            fill(image, r.x0, r.y0, r.x1, r.y1, chart[static_cast<std::size_t>(i)]);
        }
        break;
    case Scene::Highlights: {
        const float* dark = highlightDarkField.data();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double u = (x + 0.5) / width, v = (y + 0.5) / height;
                float* p = image.pixel(x, y);
                std::copy(dark, dark + 3, p);
                if (v < 0.5) {
                    // Each third of the width belongs to one disc; u = 0.4 gives index 1. The min
                    // keeps the index in range should u * 3 round up to 3.
                    const HighlightDisc& d = highlightDiscs[std::min(2, static_cast<int>(u * 3))];
                    // Both distances are turned into pixels first, which keeps the disc round on a
                    // raster that is not square. At height 1620 the radius is 145.8 pixels.
                    const bool inside = std::hypot((u - d.cx) * width, (v - d.cy) * height) < d.radius * height;
                    for (int c = 0; c < 3; ++c) p[c] = inside ? highlightDiscValue : d.field[c];
                    // The top half ends here, so no lamp glow is added to the fields or discs.
                    continue;
                }
                // Both glows add to the dark field. One sigma (8 pixels) from a centre the factor
                // is exp(-0.5), about 0.61, so the first lamp's red falls from 51.8 to about 31.4.
                // Sigma does not scale with the raster.
                for (const HighlightLamp& lamp : highlightLamps) {
                    const double dx = x + 0.5 - lamp.cx * width, dy = y + 0.5 - lamp.cy * height;
                    const double glow = std::exp(-(dx * dx + dy * dy) / (2 * lamp.sigma * lamp.sigma));
                    for (int c = 0; c < 3; ++c) p[c] += static_cast<float>(lamp.color[c] * glow);
                }
            }
        break;
    }
    case Scene::ZonePlate: {
        // Phase k r^2 has local frequency k r / pi cycles per pixel: Nyquist (0.5) at r = R.
        const double cx = width / 2.0, cy = height / 2.0, radius = std::max(width, height) / 2.0;
        // For 2880 x 1620 the radius is 1440, so the frequency is 0.5 at the left and right edges
        // but about 0.28 at the top and bottom.
        const double k = std::numbers::pi / (2.0 * radius);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                // The 0.9 amplitude keeps values between 0.018 and 0.342, so none goes negative.
                const float v = static_cast<float>(0.18 * (1.0 + 0.9 * std::cos(k * (dx * dx + dy * dy))));
                fill(image, x, y, x + 1, y + 1, {v, v, v});
            }
        break;
    }
    }
    return image;
}

} // namespace ArriRaw
