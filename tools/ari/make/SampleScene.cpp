/*
 * Paints a synthetic frame and fills in header fields to go with it. The landscape is computed for
 * each pixel first; the zone plate and then the colour chart are drawn over it, so the order of
 * the passes decides what is visible. The picture is derived from width and height alone, without
 * random numbers, so the same size gives the same picture again. The metadata is set separately,
 * on a header the caller owns.
 */
#include "make/SampleScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ari {
namespace {

constexpr double pi = 3.14159265358979323846;

// A cheap deterministic texture in 0..1 (hash of the pixel), for grass and rock.
double grain(int x, int y)
{
    // Unsigned arithmetic, so the products wrap; signed overflow would be undefined.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<double>((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Zero-fills the field, then copies at most N bytes: a value of N characters or more leaves no
// terminating zero.
template <std::size_t N>
void text(char (&field)[N], const char* value)
{
    std::memset(field, 0, N);
    std::memcpy(field, value, std::min(N, std::strlen(value)));
}

} // namespace

ArriRaw::LinearRgbImage makeSampleScene(int width, int height)
{
    ArriRaw::LinearRgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    const double sunX = 0.72 * width, sunY = 0.22 * height, sunRadius = 0.025 * width;
    for (int y = 0; y < height; ++y) {
        const double v = static_cast<double>(y) / height;
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            // The two sines keep this between 0.46 and 0.64, so neither v / horizon nor the
            // division by 1 - horizon can meet a zero.
            const double horizon = 0.55 + 0.06 * std::sin(2 * pi * (1.3 * u + 0.1)) + 0.03 * std::sin(2 * pi * 4.1 * u);
            float* p = image.pixel(x, y);
            if (v < horizon) {
                // Sky: deep blue overhead to a warm haze at the horizon, a glow round the sun.
                const double t = v / horizon;
                const double d = std::hypot(x - sunX, y - sunY) / sunRadius;
                // Inside the disc a flat 40, far above 1, which gives real highlights; outside it
                // falls with the square: 1.2 at the rim, 0.3 at two radii. The test also keeps d =
                // 0 out of the division.
                const double glow = d < 1 ? 40.0 : 1.2 / (d * d);
                p[0] = static_cast<float>(0.06 + 0.40 * t + 0.9 * glow);
                p[1] = static_cast<float>(0.10 + 0.38 * t + 0.8 * glow);
                p[2] = static_cast<float>(0.30 + 0.20 * t + 0.5 * glow);
            } else {
                // Hills: lit grass fading into shadow towards the bottom, with texture.
                const double depth = (v - horizon) / (1 - horizon);
                const double light = (0.28 - 0.2 * depth) * (0.75 + 0.5 * grain(x, y));
                p[0] = static_cast<float>(light * 0.45);
                p[1] = static_cast<float>(light * 0.80);
                p[2] = static_cast<float>(light * 0.25);
            }
        }
    }
    // A zone plate in the lower left shows the demosaic's resolution.
    const int plate = height / 4;
    const int px0 = width / 20, py0 = height - plate - height / 20;
    for (int y = 0; y < plate; ++y)
        for (int x = 0; x < plate; ++x) {
            const double dx = x - plate / 2.0, dy = y - plate / 2.0;
            // The phase grows with the squared radius: at the middle of an edge, plate / 2 away,
            // it advances by about pi per pixel, the finest pattern pixels can hold. Values stay
            // within 0.018..0.342.
            const double value = 0.18 * (1 + 0.9 * std::cos(pi * (dx * dx + dy * dy) / plate));
            float* p = image.pixel(px0 + x, py0 + y);
            p[0] = p[1] = p[2] = static_cast<float>(value);
        }
    // The colour chart in the lower right, a quarter of the frame.
    const int chartWidth = width * 3 / 8, chartHeight = height * 3 / 8;
    // At 1920x1080 the chart is 720x405 with its corner at (1104, 621).
    const int cx0 = width - chartWidth - width / 20, cy0 = height - chartHeight - height / 20;
    for (int index = 0; index < ArriRaw::colorChartColumns * ArriRaw::colorChartRows; ++index) {
        const auto patch = ArriRaw::colorChartPatch(index);
        const auto rect = ArriRaw::colorChartRect(index, chartWidth, chartHeight);
        for (int y = rect.y0; y < rect.y1; ++y)
            for (int x = rect.x0; x < rect.x1; ++x) std::copy(patch.begin(), patch.end(), image.pixel(cx0 + x, cy0 + y));
    }
    return image;
}

void addSampleMetadata(ArriRawMeta::ArriFileHeaderV3& h)
{
    auto& camera = h.Camera;
    camera.CameraSerialNumber = 4711;
    // Frame rates are in thousandths and the angle in thousandths of a degree; the exposure in
    // microseconds follows from them: 172.8 / 360 / 24 s = 0.02 s.
    camera.SensorFps = 24000;
    camera.ProjectFps = 24000;
    camera.ShutterAngle = 172800;
    camera.ExposureTime = 20000;
    camera.SysImageCreationDate = 0x20261222;  // BCD: 2026-12-22
    camera.SysImageCreationTime = 0x14301500;  // BCD: 14:30:15.00
    camera.Master.TimeCode = 0x01000000;       // 01:00:00:00
    const std::int8_t utcPlusOne[4] = {0, 0, 1, 0};  // digits: minutes units, tens, hours units, tens
    std::copy(utcPlusOne, utcPlusOne + 4, camera.SysImageTimeZone.UtcOffset);
    std::fill(camera.SysImageTimeZone.DstOffset, camera.SysImageTimeZone.DstOffset + 4, std::int8_t{0});
    text(camera.CameraModel, "ALEXA Mini");
    auto& lens = h.Lens;
    lens.FocusUnit = 1;
    lens.FocusDistance = 3500;
    lens.FocalLengthMM = 35;
    lens.Aperture = 2800;
    lens.LensSerialNumber = 1203;
    text(lens.LensModel, "Sample Prime 35");
    auto& clip = h.Clip;
    clip.CircleTake = 1;
    text(clip.ReelName, "A001");
    text(clip.SceneName, "12");
    text(clip.TakeName, "3");
    text(clip.Director, "Sample Director");
    text(clip.DoP, "Sample DoP");
    text(clip.ProductionName, "io_ari sample");
    text(clip.Company, "Kelmar");
    text(clip.CameraClipName, "A001C003_261222_R1AB");
}

} // namespace ari
