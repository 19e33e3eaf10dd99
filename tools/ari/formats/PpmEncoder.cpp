/*
 * Builds a PPM either in a vector of its own (encodePpm) or in memory the caller provides
 * (writePpm16). For the latter the caller asks ppm16FileSize for the length first. Both put the
 * header down, then fill the samples in bands of rows; a band writes only its own rows, so the
 * threads need no lock.
 */
#include "formats/PpmEncoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/RowBands.h"
#include "formats/SampleRows.h"

namespace ari {

std::string ppmHeader(const FramePixels& pixels, int bits)
{
    // The size calculations and both writers go through this header, so a zero or negative side
    // throws before it is used as an unsigned size.
    if (pixels.width <= 0 || pixels.height <= 0) throw std::runtime_error("cannot encode PPM: the image is empty");
    return "P6\n" + std::to_string(pixels.width) + " " + std::to_string(pixels.height) + "\n" + (bits == 8 ? "255" : "65535") +
           "\n";
}

std::size_t ppm16FileSize(const FramePixels& pixels)
{
    // For 1920 x 1080 the header takes 19 bytes and the samples 12,441,600, together 12,441,619.
    // The sides are widened before multiplying so that the product cannot overflow an int.
    return ppmHeader(pixels, 16).size() + std::size_t(pixels.width) * std::size_t(pixels.height) * 6;
}

void writePpm16(const FramePixels& pixels, std::span<unsigned char> file, int threads)
{
    const std::string header = ppmHeader(pixels, 16);
    const std::size_t rowSamples = std::size_t(pixels.width) * 3;
    // The size must match exactly: a longer span is refused too.
    if (file.size() != ppm16FileSize(pixels)) throw std::logic_error("PPM: the file's size does not fit the frame");
    std::memcpy(file.data(), header.data(), header.size());
    unsigned char* const samples = file.data() + header.size();
    forEachRowBand(pixels.height, 32, threads, [&](int firstRow, int endRow) {
        // Swapped in a small buffer and copied out: the file's samples start at an odd offset.
        constexpr std::size_t chunk = 2048;
        std::uint16_t swapped[chunk];
        const std::size_t first = rowSamples * std::size_t(firstRow), end = rowSamples * std::size_t(endRow);
        // Chunks run across row ends, since the rows lie back to back. A band of 32 rows 100
        // pixels wide has 9600 samples: four chunks of 2048 and one of 1408.
        for (std::size_t at = first; at < end; at += chunk) {
            const std::size_t n = std::min(chunk, end - at);
            const std::uint16_t* from = pixels.samples.data() + at;
            // The stored 16 bits go out without conversion, so the frame must hold integer codes;
            // half frames need encodePpm, which converts them.
            for (std::size_t i = 0; i < n; ++i) swapped[i] = __builtin_bswap16(from[i]);
            std::memcpy(samples + 2 * at, swapped, 2 * n);
        }
    });
}

std::vector<unsigned char> encodePpm(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits, int threads)
{
    const std::string header = ppmHeader(pixels, bits);
    const std::size_t sampleBytes = bits == 8 ? 1u : 2u;
    const std::size_t rowSamples = std::size_t(pixels.width) * 3;
    std::vector<unsigned char> out(header.size() + rowSamples * pixels.height * sampleBytes);
    std::memcpy(out.data(), header.data(), header.size());
    unsigned char* const samples = out.data() + header.size();
    // 16-bit codes as decoded go out through writePpm16; here they would take one more copy of
    // each row.
    forEachRowBand(pixels.height, 32, threads, [&](int firstRow, int endRow) {
        // Each band has its own row buffer, left empty for 8 bits, where bytes go straight into
        // the file.
        std::vector<std::uint16_t> codes(bits == 8 ? 0 : rowSamples);
        for (int y = firstRow; y < endRow; ++y) {
            unsigned char* row = samples + y * rowSamples * sampleBytes;
            if (bits == 8) {
                sampleRow(pixels, review, y, SampleKind::Uint8, row);
                continue;
            }
            sampleRow(pixels, review, y, SampleKind::Uint16, codes.data());
            for (std::size_t i = 0; i < rowSamples; ++i) {  // big-endian
                const std::uint16_t swapped = __builtin_bswap16(codes[i]);
                std::memcpy(row + 2 * i, &swapped, 2);
            }
        }
    });
    return out;
}

} // namespace ari
