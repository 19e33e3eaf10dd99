// Scene values to sensor codes: the inverse of the decoder's path from codes to scene exposure,
// x = (code - black) / fullScale * 0.18 * EI / 4, applied per colour-filter site.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ArriRaw/Limits.h"
#include "core/CfaPattern.h"
#include "writer/ArriFileWriter.h"
#include "writer/LogC3SensorEncoder.h"

namespace ArriRaw {
namespace {

// The decoder's own rules for header values it does not take as they are.
int effectiveExposureIndex(int ei) { return ei >= limits::minIso && ei <= limits::maxIso ? ei : limits::defaultIso; }

double effectiveBlack(const ArriFileFields& fileFields, double fullScale) {
    if (fileFields.blackLevel && *fileFields.blackLevel >= 0 && *fileFields.blackLevel < fullScale) return *fileFields.blackLevel;
    return fileFields.dataType == 4 ? 256.0 : 16.0;
}

} // namespace

MosaicImage mosaicFromLinearRgb(const ArriFileFields& fileFields, const LinearRgbImage& image) {
    if (image.width != fileFields.width || image.height != fileFields.height ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        throw std::invalid_argument("image must have the raster size of the file");
    if (fileFields.dataType != 1 && fileFields.dataType != 2 && fileFields.dataType != 4)
        throw std::invalid_argument("data type must be 1, 2 or 4");

    const double fullScale = fileFields.dataType == 4 ? 65535.0 : 4095.0;
    const double black = effectiveBlack(fileFields, fullScale);
    const double codesPerScene = fullScale * 4.0 / (0.18 * effectiveExposureIndex(fileFields.exposureIndex));
    char cameraType[8] = {};
    std::copy_n(fileFields.cameraType.data(), std::min<std::size_t>(fileFields.cameraType.size(), 8), cameraType);
    const CfaPhase phase = render::rasterPhase(core::cfaLayoutForCamera(cameraType));
    const writer::LogC3SensorEncoder logC;

    // As the decoder: gains are used only when all three are plausible and not already applied.
    const bool gainsUsable = !fileFields.whiteBalanceApplied &&
                             std::all_of(fileFields.whiteBalanceFactors.begin(), fileFields.whiteBalanceFactors.end(),
                                         [](float g) { return std::isfinite(g) && g > 0.0f && g <= limits::maxWhiteBalanceGain; });
    double gain[3];
    for (int c = 0; c < 3; ++c) gain[c] = gainsUsable ? fileFields.whiteBalanceFactors[c] : 1.0;

    MosaicImage mosaic{fileFields.width, fileFields.height, std::vector<std::uint16_t>(image.rgb.size() / 3)};
    for (int y = 0; y < fileFields.height; ++y) {
        for (int x = 0; x < fileFields.width; ++x) {
            const int c = phase.colorAt(x, y);
            const double scene = std::max(0.0, static_cast<double>(image.pixel(x, y)[c]));
            double code = std::min(fullScale, black + scene * codesPerScene / gain[c]);
            if (fileFields.dataSpace == 1) code = fullScale * logC.encode(code / fullScale);
            mosaic.at(x, y) = static_cast<std::uint16_t>(std::clamp(std::lround(code), 0L, static_cast<long>(fullScale)));
        }
    }
    return mosaic;
}

} // namespace ArriRaw
