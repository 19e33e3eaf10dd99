// The module's read-back for `ari convert --verify`: the first image of a file opened and its
// every pixel read through OpenImageIO, a band of rows at a time, so a file cut short or damaged fails.
#include <OpenImageIO/deepdata.h>
#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/ModuleBoundary.h"

namespace ari {
namespace {

// A header may claim any size. Pixels are read a band of rows at a time into one buffer of about
// bandBytes (a row of tiles may need more, up to maxTileRowBytes), so what a header claims costs
// no memory before its pixels read; beyond maxImageBytes in all (16 bytes of each of 4 channels
// of 64k x 16k) the file is refused, not read.
constexpr std::uint64_t maxImageBytes = 1ull << 36;
constexpr std::uint64_t bandBytes = 1ull << 26;
constexpr std::uint64_t maxTileRowBytes = 1ull << 30;

std::string reasonOr(std::string reason, const char* fallback)
{
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    return reason.empty() ? fallback : reason;
}

// A deep image (samples of its own number in each pixel) is read as deep data, by bands of
// deepBandRows rows (or of whole tile rows), each band's samples dropped before the next.
constexpr int deepBandRows = 16;

void readDeepImage(OIIO::ImageInput& input, const OIIO::ImageSpec& imageSpec)
{
    const bool tiled = imageSpec.tile_width > 0;
    const int rows = tiled ? std::clamp(imageSpec.tile_height, 1, imageSpec.height) : deepBandRows;
    const int slices = tiled ? std::clamp(imageSpec.tile_depth, 1, imageSpec.depth) : 1;
    const int yEnd = imageSpec.y + imageSpec.height, zEnd = imageSpec.z + imageSpec.depth;
    for (int z = imageSpec.z; z < zEnd; z += slices)
        for (int y = imageSpec.y; y < yEnd; y += rows) {
            OIIO::DeepData band;
            const int last = std::min(yEnd, y + rows);
            const bool read = tiled ? input.read_native_deep_tiles(0, 0, imageSpec.x, imageSpec.x + imageSpec.width, y, last, z,
                                                                   std::min(zEnd, z + slices), 0, imageSpec.nchannels, band)
                                    : input.read_native_deep_scanlines(0, 0, y, last, z, 0, imageSpec.nchannels, band);
            if (!read) throw std::runtime_error(reasonOr(input.geterror(), "its deep samples do not read"));
        }
}

void readWholeImage(const char* path)
{
    auto input = OIIO::ImageInput::open(path);
    if (!input) throw std::runtime_error(reasonOr(OIIO::geterror(), "not an image OpenImageIO reads"));
    input->threads(1);  // --verify runs files side by side
    const OIIO::ImageSpec& imageSpec = input->spec();
    if (imageSpec.deep && imageSpec.width > 0 && imageSpec.height > 0 && imageSpec.depth > 0)
        return readDeepImage(*input, imageSpec);
    const auto bytes = static_cast<std::uint64_t>(imageSpec.image_bytes(true));
    if (imageSpec.width <= 0 || imageSpec.height <= 0 || imageSpec.depth <= 0 || bytes == 0 || bytes > maxImageBytes)
        throw std::runtime_error("its header claims " + std::to_string(bytes) + " bytes of pixels");
    // Rows read at once: whole tile rows for a tiled file (refused beyond maxTileRowBytes), else as
    // many rows as fit in bandBytes, at least one. Each product is bounded by `bytes`.
    const bool tiled = imageSpec.tile_width > 0;
    const int tileRows = tiled ? std::clamp(imageSpec.tile_height, 1, imageSpec.height) : 1;
    const int slices = tiled ? std::clamp(imageSpec.tile_depth, 1, imageSpec.depth) : 1;
    const std::uint64_t rowBytes = static_cast<std::uint64_t>(imageSpec.width) * slices * imageSpec.pixel_bytes(true);
    if (rowBytes * tileRows > maxTileRowBytes)
        throw std::runtime_error("its header claims rows of tiles of " + std::to_string(rowBytes * tileRows) + " bytes");
    const int rows = static_cast<int>(std::min<std::uint64_t>(std::max<std::uint64_t>(bandBytes / (rowBytes * tileRows), 1) * tileRows,
                                                              static_cast<std::uint64_t>(imageSpec.height)));
    std::vector<std::byte> band(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(rows));
    const int yEnd = imageSpec.y + imageSpec.height;
    for (int z = imageSpec.z; z < imageSpec.z + imageSpec.depth; z += slices)
        for (int y = imageSpec.y; y < yEnd; y += rows) {
            const int last = std::min(yEnd, y + rows);
            const bool read = tiled
                ? input->read_tiles(0, 0, imageSpec.x, imageSpec.x + imageSpec.width, y, last, z,
                                    std::min(imageSpec.z + imageSpec.depth, z + slices), 0, imageSpec.nchannels,
                                    OIIO::TypeDesc::UNKNOWN, band.data())
                : input->read_scanlines(0, 0, y, last, z, 0, imageSpec.nchannels, OIIO::TypeDesc::UNKNOWN, band.data());
            if (!read) throw std::runtime_error(reasonOr(input->geterror(), "its pixels do not read"));
        }
}

} // namespace
} // namespace ari

extern "C" __attribute__((visibility("default"))) int ariReadBackImage(const char* path, char* error,
                                                                         std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] { ari::readWholeImage(path); });
}
