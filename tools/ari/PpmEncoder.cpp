/*
 * Builds a whole binary PPM in one buffer: a text header, then the RGB samples, filled in by bands
 * of rows. Samples come from the review codes when there are any, otherwise from the frame itself.
 */
#include "PpmEncoder.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "EncoderThreads.h"
#include "SampleCodes.h"

namespace ari {

std::vector<unsigned char> encodePpm(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int bits, int threads)
{
    // Checked before the sizes are computed, since a negative width would turn into a huge
    // std::size_t.
    if (pixels.width <= 0 || pixels.height <= 0) throw std::runtime_error("cannot encode PPM: the image is empty");
    const std::string header = "P6\n" + std::to_string(pixels.width) + " " + std::to_string(pixels.height) + "\n" +
                               (bits == 8 ? "255" : "65535") + "\n";
    const std::size_t sampleBytes = bits == 8 ? 1 : 2;
    const std::size_t rowSamples = std::size_t(pixels.width) * 3;
    // Sized in full up front so that each band writes its own range and nothing reallocates. A 2x1
    // image at 16 bits takes 13 header bytes and 12 sample bytes.
    std::vector<unsigned char> out(header.size() + rowSamples * pixels.height * sampleBytes);
    std::memcpy(out.data(), header.data(), header.size());
    unsigned char* const samples = out.data() + header.size();
    const bool reviewed = !review.empty();
    forEachRowBand(pixels.height, 32, threads, [&](int firstRow, int endRow) {
        for (std::size_t i = firstRow * rowSamples; i < endRow * rowSamples; ++i) {
            const std::uint16_t code = reviewed ? review[i] : sixteenBitCode(pixels, i);
            if (bits == 8) {
                samples[i] = eightBitCode(code);
            } else {
                // High byte first, as PPM requires: 0x1234 is stored as 0x12, 0x34.
                samples[2 * i] = static_cast<unsigned char>(code >> 8);
                samples[2 * i + 1] = static_cast<unsigned char>(code);
            }
        }
    });
    return out;
}

} // namespace ari
