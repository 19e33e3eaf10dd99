/*
 * Collects the planes of the wanted channels by following the frame's plane links, then fills the
 * output row by row, one channel at a time, advancing the target by a full packed row.
 */
#include "ScanlineCopy.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "KelFB/FrameBuffer.h"
#include "SceneScale.h"

namespace arioiio {

void copyScanlines(const KelFB::FrameBuffer& frame, int yBegin, int yEnd, int chBegin, int chEnd, float scale,
                   void* out)
{
    // Both sample types of the frame are 16 bits wide; the plain copy moves them as raw words.
    std::vector<const KelFB::FrameBuffer*> planes;
    const KelFB::FrameBuffer* plane = &frame;
    for (int c = 0; plane && c < chEnd; ++c, plane = plane->nextPlane())
        if (c >= chBegin) planes.push_back(plane);

    const std::size_t width = static_cast<std::size_t>(frame.width());
    const std::size_t channels = planes.size();
    auto* target = static_cast<std::uint16_t*>(out);
    const float unit = scale / 65535.0f;
    for (int y = yBegin; y < yEnd; ++y) {
        for (std::size_t c = 0; c < channels; ++c) {
            const auto* source = planes[c]->scanline<std::uint16_t>(y);
            const auto step = static_cast<std::size_t>(planes[c]->pixelStep());
            // Half-float frames must come with scale 1, as the other branch reads the samples as
            // integers.
            if (scale == 1.0f) {
                // For channels 1 to 3 (end excluded) there are two planes, so pixel 5 lands in
                // target[10] and target[11].
                for (std::size_t x = 0; x < width; ++x) target[x * channels + c] = source[x * step];
            } else {
                for (std::size_t x = 0; x < width; ++x)
                    target[x * channels + c] = sceneHalfBits(source[x * step], unit);
            }
        }
        target += width * channels;
    }
}

} // namespace arioiio
