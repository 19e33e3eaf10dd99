/*
 * Converts one row at a time by one of three routes: floats, a plain copy, or integer codes sample
 * by sample. A review takes precedence over the frame on each route, and the frame's half flag
 * then no longer matters.
 */
#include "formats/SampleRows.h"

#include <Imath/half.h>

#include <cstring>

#include "formats/SampleCodes.h"

namespace ari {

std::size_t sampleBytes(SampleKind kind)
{
    return kind == SampleKind::Uint8 ? 1 : kind == SampleKind::Uint16 ? 2 : 4;
}

void sampleRow(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int y, SampleKind kind, void* out)
{
    const std::size_t count = std::size_t(pixels.width) * 3;
    const std::size_t first = std::size_t(y) * count;
    const bool reviewed = !review.empty();
    if (kind == SampleKind::Float) {
        auto* floats = static_cast<float*>(out);
        for (std::size_t i = 0; i < count; ++i) {
            if (reviewed || !pixels.half) {
                // Code 65535 becomes 1.0.
                floats[i] = (reviewed ? review[first + i] : pixels.samples[first + i]) / 65535.0f;
                continue;
            }
            half h;
            h.setBits(pixels.samples[first + i]);
            // Half samples are not clamped here, so negative values and those above 1 survive.
            floats[i] = h;
        }
        return;
    }
    // Only here do the stored samples already equal the output.
    if (!reviewed && !pixels.half && kind == SampleKind::Uint16) {
        std::memcpy(out, pixels.samples.data() + first, count * 2);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        // At 8 bits, code 32768 becomes 128.
        const std::uint16_t code = reviewed ? review[first + i] : sixteenBitCode(pixels, first + i);
        if (kind == SampleKind::Uint8)
            static_cast<std::uint8_t*>(out)[i] = eightBitCode(code);
        else
            static_cast<std::uint16_t*>(out)[i] = code;
    }
}

} // namespace ari
