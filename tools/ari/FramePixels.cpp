/*
 * Gathers three separate colour planes into one packed RGB buffer, mirroring rows and columns on
 * the way when the picture is to come out upright. The planes are checked first, since the copying
 * follows the plane links without further tests. The rows are then split into bands, copied by
 * helper threads and the calling thread, each writing only its own rows of the output. When the
 * stored order is kept instead, tiffOrientation gives the code that describes it.
 */
#include "FramePixels.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <thread>

#include "KelFB/FrameBuffer.h"

namespace ari {

using KelFB::FrameBuffer;

namespace {

// Rows per band below which another thread costs more than it saves.
constexpr int minRowsPerBand = 64;

// Shared read-only by the threads; rows() takes the half-open range first to last, so neighbouring
// bands don't overlap.
struct Interleave {
    const FrameBuffer* planes[3];
    bool mirrorColumns, mirrorRows;

    void rows(FramePixels& out, int first, int last) const
    {
        for (int y = first; y < last; ++y) {
            const int storedRow = mirrorRows ? out.height - 1 - y : y;
            std::uint16_t* row = out.samples.data() + static_cast<std::size_t>(y) * out.width * 3;
            for (int c = 0; c < 3; ++c) {
                // Samples are moved as 16-bit patterns without conversion, which is why half
                // floats and integers can share this loop.
                const auto* stored = reinterpret_cast<const std::uint16_t*>(planes[c]->pixels() +
                                                                              planes[c]->scanlineSize() * std::size_t(storedRow));
                if (mirrorColumns)
                    for (int x = 0; x < out.width; ++x) row[x * 3 + c] = stored[out.width - 1 - x];
                else
                    for (int x = 0; x < out.width; ++x) row[x * 3 + c] = stored[x];
            }
        }
    }
};

} // namespace

void checkRgbPlanes(const FrameBuffer& fb)
{
    const FrameBuffer* planes[3] = {&fb, fb.nextPlane(), fb.nextPlane() ? fb.nextPlane()->nextPlane() : nullptr};
    const char* names[3] = {"R", "G", "B"};
    for (int c = 0; c < 3; ++c) {
        const FrameBuffer* plane = planes[c];
        if (!plane || plane->channelName() != names[c] || plane->width() != fb.width() || plane->height() != fb.height() ||
            plane->dataType() != fb.dataType() || !plane->pixels())
            throw std::runtime_error("the decoded frame does not have planes R, G, B of one size and type");
    }
    // Checking the first plane is enough, as the loop above has made the other types equal to it.
    if (fb.dataType() != FrameBuffer::USHORT && fb.dataType() != FrameBuffer::HALF)
        throw std::runtime_error("the decoded frame's samples are neither 16-bit nor half");
}

void interleavePlanes(const FrameBuffer& fb, bool applyOrientation, int threads, FramePixels& out)
{
    checkRgbPlanes(fb);
    out.width = fb.width();
    out.height = fb.height();
    out.half = fb.dataType() == FrameBuffer::HALF;
    // Every sample is overwritten below, so a buffer reused from an earlier frame leaves nothing
    // behind.
    out.samples.resize(static_cast<std::size_t>(out.width) * out.height * 3);

    // Where the stored pixels are meant to be shown decides which stored row and column land
    // at the top left when turned upright.
    const FrameBuffer::Orientation orientation = applyOrientation ? fb.orientation() : FrameBuffer::TOPLEFT;
    const Interleave interleave{{&fb, fb.nextPlane(), fb.nextPlane()->nextPlane()},
                                orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT,
                                orientation == FrameBuffer::NATURAL || orientation == FrameBuffer::BOTTOMRIGHT};
    // A height of 200 with 8 threads gives 200 / 64 = 3 bands: rows 0-65, 66-132 and 133-199. The
    // inner max keeps the upper bound at 1 or more, as std::clamp requires.
    const int bands = std::clamp(out.height / minRowsPerBand, 1, std::max(threads, 1));
    // Declared after interleave, so the jthreads are joined on leaving the function before the
    // object they refer to is destroyed.
    std::vector<std::jthread> helpers;
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back([&, band] {
            interleave.rows(out, out.height * band / bands, out.height * (band + 1) / bands);
        });
    interleave.rows(out, 0, out.height / bands);
}

int tiffOrientation(const FrameBuffer& fb)
{
    switch (fb.orientation()) {
    case FrameBuffer::TOPRIGHT: return 2;
    case FrameBuffer::BOTTOMRIGHT: return 3;
    case FrameBuffer::NATURAL: return 4;
    // Any other orientation counts as top-left, matching interleavePlanes, which mirrors nothing
    // for it.
    default: return 1;
    }
}

} // namespace ari
