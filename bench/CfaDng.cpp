/*
 * Writes a Bayer mosaic as an uncompressed single-channel DNG through libtiff: first the tags,
 * then the rows from the top, then the directory. One flag carries success through these stages,
 * so a refused tag skips the rows, yet the file is still closed. A false result can leave an
 * incomplete file at the path.
 */
#include "CfaDng.h"

#include <algorithm>

#include <tiffio.h>

namespace bench {

bool writeCfaDng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint16_t>& mosaic,
                 int whiteLevel, std::array<float, 3> asShotNeutral)
{
    if (width <= 0 || height <= 0 || mosaic.size() != std::size_t(width) * height) return false;
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    if (!tif) return false;
    static const std::uint8_t dngVersion[4] = {1, 4, 0, 0}, backwardVersion[4] = {1, 1, 0, 0};
    static const std::uint16_t repeatDim[2] = {2, 2};
    // This is filterColor's layout read row by row: (0,0) is 1, (1,0) is 0, (0,1) is 2 and (1,1)
    // is 1. The two must change together.
    static const std::uint8_t pattern[4] = {1, 0, 2, 1};  // G R / B G, colours 0 red, 1 green, 2 blue
    static const std::uint8_t planeColors[3] = {0, 1, 2};
    static const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // TIFFSetField is variadic, so the compiler converts no array for it: the element types must
    // be those libtiff expects, float for black and 32-bit unsigned for white.
    const float black[1] = {0};
    const std::uint32_t white[1] = {std::uint32_t(whiteLevel)};
    bool ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0) && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(width)) &&
              TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(height)) && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16) &&
              TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) && TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
              TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CFA) &&
              TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
              TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16) &&
              TIFFSetField(tif, TIFFTAG_MAKE, "ioari") && TIFFSetField(tif, TIFFTAG_MODEL, "bench mosaic") &&
              TIFFSetField(tif, TIFFTAG_UNIQUECAMERAMODEL, "ioari bench mosaic") &&
              TIFFSetField(tif, TIFFTAG_DNGVERSION, dngVersion) &&
              TIFFSetField(tif, TIFFTAG_DNGBACKWARDVERSION, backwardVersion) &&
              TIFFSetField(tif, TIFFTAG_CFAREPEATPATTERNDIM, repeatDim) && TIFFSetField(tif, TIFFTAG_CFAPATTERN, 4, pattern) &&
              TIFFSetField(tif, TIFFTAG_CFAPLANECOLOR, 3, planeColors) && TIFFSetField(tif, TIFFTAG_CFALAYOUT, 1) &&
              TIFFSetField(tif, TIFFTAG_BLACKLEVEL, 1, black) && TIFFSetField(tif, TIFFTAG_WHITELEVEL, 1, white) &&
              TIFFSetField(tif, TIFFTAG_COLORMATRIX1, 9, identity) && TIFFSetField(tif, TIFFTAG_CALIBRATIONILLUMINANT1, 21) &&
              TIFFSetField(tif, TIFFTAG_ASSHOTNEUTRAL, 3, asShotNeutral.data());
    std::vector<std::uint16_t> row(static_cast<std::size_t>(width));
    for (int y = 0; ok && y < height; ++y) {
        // TIFFWriteScanline takes a non-const buffer, so the row is copied out of the const
        // mosaic.
        std::copy_n(mosaic.begin() + std::ptrdiff_t(y) * width, width, row.begin());
        ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), 0) >= 0;
    }
    // The directory write stands left of && so that it runs even after a failed row. TIFFClose
    // returns nothing and could not report its failure.
    ok = TIFFWriteDirectory(tif) && ok;
    TIFFClose(tif);
    return ok;
}

} // namespace bench
