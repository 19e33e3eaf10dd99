/*
 * Splits a frame's rows into contiguous bands and copies each band through all planes, one band on
 * the calling thread and the others on workers. Bands never overlap, so the threads write separate
 * rows and need no lock.
 */
#include "PlaneCopy.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace ioari {
namespace {

// Both sample types a decode makes are 16 bits wide: the copy moves them as words.
void copyRows(const KelFB::FrameBuffer& from, KelFB::FrameBuffer& to, int yBegin, int yEnd)
{
    const KelFB::FrameBuffer* source = &from;
    for (KelFB::FrameBuffer* target = &to; target && source; target = target->nextPlane(), source = source->nextPlane()) {
        const auto fromStep = static_cast<std::size_t>(source->pixelStep());
        const auto toStep = static_cast<std::size_t>(target->pixelStep());
        const auto width = static_cast<std::size_t>(target->width());
        for (int y = yBegin; y < yEnd; ++y) {
            const std::uint16_t* in = source->scanline<std::uint16_t>(y);
            std::uint16_t* out = target->scanline<std::uint16_t>(y);
            for (std::size_t x = 0; x < width; ++x) out[x * toStep] = in[x * fromStep];
        }
    }
}

} // namespace

void copyPlanes(const KelFB::FrameBuffer& from, KelFB::FrameBuffer& to, int threads)
{
    const int height = to.height();
    // Keeps at least 16 rows per band where the frame has them: with 8 threads, 1080 rows give 8
    // bands, 40 rows give 2 and 20 rows give 1.
    const int bands = std::clamp(threads, 1, std::max(1, height / 16));
    if (bands == 1) {
        copyRows(from, to, 0, height);
        return;
    }
    std::vector<std::jthread> workers;
    workers.reserve(static_cast<std::size_t>(bands - 1));
    // Seven bands of 1080 rows start at 0, 154, 308 and so on, and the last ends exactly at 1080.
    const auto bandStart = [&](int band) { return static_cast<int>(std::int64_t(height) * band / bands); };
    for (int band = 1; band < bands; ++band)
        workers.emplace_back([&, band] { copyRows(from, to, bandStart(band), bandStart(band + 1)); });
    copyRows(from, to, 0, bandStart(1));
}

} // namespace ioari
