// A DNG of a 16-bit Bayer mosaic on the ALEXA filter, so that raw developers whose loaders do not
// read .ari (darktable) decode the very samples our decoder decodes.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// Black 0, white `whiteLevel`, an identity colour matrix (camera RGB is the DNG's XYZ) and the
// given as-shot neutral (1/gain per channel). False if any write fails.
bool writeCfaDng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint16_t>& mosaic,
                 int whiteLevel, std::array<float, 3> asShotNeutral);

} // namespace bench
