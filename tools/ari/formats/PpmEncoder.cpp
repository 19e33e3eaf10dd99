#include "formats/PpmEncoder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "base/RowBands.h"
#include "formats/SampleRows.h"

namespace ari {

std::string ppmHeader(const FramePixels& pixels, int bits)
{
    if (pixels.width <= 0 || pixels.height <= 0) throw std::runtime_error("cannot encode PPM: the image is empty");
    return "P6\n" + std::to_string(pixels.width) + " " + std::to_string(pixels.height) + "\n" + (bits == 8 ? "255" : "65535") +
           "\n";
}

void swapToPpmSamples(FramePixels& pixels, int threads)
{
    const std::size_t rowSamples = std::size_t(pixels.width) * 3;
    forEachRowBand(pixels.height, 32, threads, [&](int firstRow, int endRow) {
        std::uint16_t* const first = pixels.samples.data() + rowSamples * std::size_t(firstRow);
        std::uint16_t* const end = pixels.samples.data() + rowSamples * std::size_t(endRow);
        for (std::uint16_t* s = first; s != end; ++s) *s = __builtin_bswap16(*s);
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
    // 16-bit codes as decoded go out through ppmHeader and swapToPpmSamples; here they would take
    // one more copy of each row.
    forEachRowBand(pixels.height, 32, threads, [&](int firstRow, int endRow) {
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
