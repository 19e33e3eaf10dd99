/*
 * Reads 16-bit PPM through a plain stream and RGB TIFF through libtiff into the float layout of
 * Rgb. Both readers check the header before they size the pixel buffers from it, then divide
 * integer samples by their full-scale code. They write into out as they go, so its contents count
 * only when the result is true.
 */
#include "BenchImage.h"

#include <cstdint>
#include <fstream>
#include <string>

#include <tiffio.h>

namespace bench {

bool readPpm16(const std::filesystem::path& path, Rgb& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    // Takes the single whitespace byte after maxval; left in the stream, it would shift the
    // samples by one byte.
    in.get();
    if (!in || magic != "P6" || maxval != 65535 || out.width <= 0 || out.height <= 0 || out.width > 1 << 16 ||
        out.height > 1 << 16)
        return false;
    std::vector<unsigned char> bytes(std::size_t(out.width) * out.height * 6);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) return false;
    out.v.resize(std::size_t(out.width) * out.height * 3);
    // PPM samples are big-endian: bytes 0x12 0x34 give 4660, or about 0.0711.
    for (std::size_t i = 0; i < out.v.size(); ++i) out.v[i] = float(bytes[2 * i] << 8 | bytes[2 * i + 1]) / 65535.0f;
    return true;
}

bool readTiffRgb(const std::filesystem::path& path, Rgb& out)
{
    TIFFSetWarningHandler(nullptr);
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    if (!tif) return false;
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, spp = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    // A TIFF may omit these tags. The Defaulted getter then supplies the standard value, such as
    // one sample per pixel, which the test below refuses.
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    const bool supported = w > 0 && h > 0 && w <= 1u << 16 && h <= 1u << 16 && spp >= 3 && planar == PLANARCONFIG_CONTIG &&
                           ((format == SAMPLEFORMAT_UINT && (bits == 8 || bits == 16)) ||
                            (format == SAMPLEFORMAT_IEEEFP && bits == 32));
    if (!supported) {
        TIFFClose(tif);
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.v.resize(std::size_t(w) * h * 3);
    std::vector<unsigned char> line(std::size_t(TIFFScanlineSize(tif)));
    // Guards the indexing below: 100 pixels of 4 samples at 16 bits need 800 bytes.
    bool ok = line.size() >= std::size_t(w) * spp * bits / 8;
    for (std::uint32_t y = 0; ok && y < h; ++y) {
        ok = TIFFReadScanline(tif, line.data(), y) >= 0;
        for (std::uint32_t x = 0; ok && x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                // Stepping by spp passes over extra channels such as alpha. Float samples are
                // taken as they stand and may lie outside 0..1.
                const std::size_t i = std::size_t(x) * spp + c;
                float value;
                if (bits == 8)
                    value = line[i] / 255.0f;
                else if (bits == 16)
                    value = reinterpret_cast<const std::uint16_t*>(line.data())[i] / 65535.0f;
                else
                    value = reinterpret_cast<const float*>(line.data())[i];
                out.v[(std::size_t(y) * w + x) * 3 + c] = value;
            }
    }
    TIFFClose(tif);
    return ok;
}

} // namespace bench
