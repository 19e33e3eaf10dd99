/*
 * Brings a decoded frame's three planes into one interleaved RGB buffer, copying only when it
 * must. mapOverPixels comes before decoding and points the planes into the buffer; layOutPixels
 * comes after it, with the same FramePixels, and asks decodedInto whether the frame still lies
 * there. If so, turnInPlace mirrors the samples where they are; otherwise interleavePlanes copies
 * them, mirrored as it reads. Both ways share the rows out in bands that write separate rows, so
 * the threads need no locking.
 */
#include "picture/FramePixels.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "base/RowBands.h"
#include "KelFB/FrameBuffer.h"

namespace ari {

using KelFB::FrameBuffer;

namespace {

// Rows per band below which another thread costs more than it saves.
constexpr int minRowsPerBand = 64;

struct Interleave {
    const FrameBuffer* planes[3];
    bool mirrorColumns, mirrorRows;

    void rows(FramePixels& out, int first, int last) const
    {
        for (int y = first; y < last; ++y) {
            const int storedRow = mirrorRows ? out.height - 1 - y : y;
            std::uint16_t* row = out.samples.data() + static_cast<std::size_t>(y) * out.width * 3;
            for (int c = 0; c < 3; ++c) {
                const auto* stored = reinterpret_cast<const std::uint16_t*>(planes[c]->pixels() +
                                                                              planes[c]->scanlineSize() * std::size_t(storedRow));
                // The step counts 16-bit samples, while scanlineSize above counts bytes. A plane
                // mapped by mapOverPixels has step 3, so its column 10 is read at stored[30]. Half
                // samples pass through as bit patterns, unconverted.
                const std::size_t step = static_cast<std::size_t>(planes[c]->pixelStep());
                if (mirrorColumns)
                    for (int x = 0; x < out.width; ++x) row[x * 3 + c] = stored[(out.width - 1 - x) * step];
                else
                    for (int x = 0; x < out.width; ++x) row[x * 3 + c] = stored[x * step];
            }
        }
    }
};

struct Mirroring {
    bool columns, rows;
};

// Which stored row and column land at the top left when the frame is turned upright.
Mirroring mirroringOf(FrameBuffer::Orientation orientation)
{
    // NATURAL mirrors rows alone: with 1080 rows, output row 0 is stored row 1079. BOTTOMRIGHT
    // mirrors both ways, which is a half turn.
    return {orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT,
            orientation == FrameBuffer::NATURAL || orientation == FrameBuffer::BOTTOMRIGHT};
}

void reversePixels(std::uint16_t* row, int width)
{
    for (int a = 0, b = width - 1; a < b; ++a, --b)
        for (int c = 0; c < 3; ++c) std::swap(row[a * 3 + c], row[b * 3 + c]);
}

// Rows [first, last) of the rows the turn visits: each one of the top half with its partner of
// the bottom half when rows are mirrored, else every row alone.
void turnRows(FramePixels& pixels, Mirroring mirror, int first, int last)
{
    const std::size_t rowSamples = std::size_t(pixels.width) * 3;
    const auto row = [&](int y) { return pixels.samples.data() + rowSamples * std::size_t(y); };
    for (int y = first; y < last; ++y) {
        const int partner = mirror.rows ? pixels.height - 1 - y : y;
        // The middle row of an odd height is its own partner, so it skips this branch and is
        // reversed once, below; reversing it here as well would undo that.
        if (partner != y) {
            std::swap_ranges(row(y), row(y) + rowSamples, row(partner));
            if (mirror.columns) reversePixels(row(partner), pixels.width);
        }
        if (mirror.columns) reversePixels(row(y), pixels.width);
    }
}

void turnInPlace(FramePixels& pixels, FrameBuffer::Orientation orientation, int threads)
{
    const Mirroring mirror = mirroringOf(orientation);
    if (!mirror.rows && !mirror.columns) return;
    // Each visit settles a pair of rows, so going on past the middle would swap them back.
    // Rounding up keeps the middle row of an odd height: 5 rows take 3 visits, 0 with 4, 1 with 3,
    // and 2 alone.
    const int rows = mirror.rows ? (pixels.height + 1) / 2 : pixels.height;
    forEachRowBand(rows, minRowsPerBand, std::max(threads, 1),
                   [&](int first, int last) { turnRows(pixels, mirror, first, last); });
}

bool decodedInto(const FrameBuffer& fb, const FramePixels& pixels)
{
    const auto* origin = reinterpret_cast<const unsigned char*>(pixels.samples.data());
    const FrameBuffer* g = fb.nextPlane();
    const FrameBuffer* b = g ? g->nextPlane() : nullptr;
    // Testing b covers g too, since b is null whenever g is. Offsets and row size are in bytes: a
    // row 1920 pixels wide must take exactly 11520, without padding.
    return fb.mapsCallerMemory() && b && fb.pixelStep() == 3 && fb.pixels() == origin && g->pixels() == origin + 2 &&
           b->pixels() == origin + 4 && fb.width() == pixels.width && fb.height() == pixels.height &&
           fb.scanlineSize() == std::size_t(pixels.width) * 6;
}

} // namespace

void mapOverPixels(FrameBuffer& fb, int width, int height, bool half, FramePixels& pixels)
{
    if (width <= 0 || height <= 0) throw std::invalid_argument("cannot map an empty frame");
    // The buffer is sized before its address is taken, as resizing may move it; it must not be
    // resized again while the frame's planes point into it.
    pixels.samples.resize(std::size_t(width) * std::size_t(height) * 3);
    pixels.width = width;
    pixels.height = height;
    pixels.half = half;
    auto* origin = reinterpret_cast<unsigned char*>(pixels.samples.data());
    fb.mapPlanar(width, height, {"R", "G", "B"}, half ? FrameBuffer::HALF : FrameBuffer::USHORT, FrameBuffer::TOPLEFT, {origin, origin + 2, origin + 4},
                 std::size_t(width) * 6, 3);
}

void layOutPixels(const FrameBuffer& fb, bool applyOrientation, int threads, FramePixels& out)
{
    checkRgbPlanes(fb);
    if (!decodedInto(fb, out)) return interleavePlanes(fb, applyOrientation, threads, out);
    // decodedInto does not compare sample types, and both are two bytes wide, so the flag is taken
    // from the frame as decoded, not from what mapOverPixels was told.
    out.half = fb.dataType() == FrameBuffer::HALF;
    if (applyOrientation) turnInPlace(out, fb.orientation(), threads);
}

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
    if (fb.dataType() != FrameBuffer::USHORT && fb.dataType() != FrameBuffer::HALF)
        throw std::runtime_error("the decoded frame's samples are neither 16-bit nor half");
}

void interleavePlanes(const FrameBuffer& fb, bool applyOrientation, int threads, FramePixels& out)
{
    checkRgbPlanes(fb);
    out.width = fb.width();
    out.height = fb.height();
    out.half = fb.dataType() == FrameBuffer::HALF;
    out.samples.resize(static_cast<std::size_t>(out.width) * out.height * 3);

    // Where the stored pixels are meant to be shown decides which stored row and column land
    // at the top left when turned upright.
    const Mirroring mirror = mirroringOf(applyOrientation ? fb.orientation() : FrameBuffer::TOPLEFT);
    const Interleave interleave{{&fb, fb.nextPlane(), fb.nextPlane()->nextPlane()}, mirror.columns, mirror.rows};
    forEachRowBand(out.height, minRowsPerBand, std::max(threads, 1), [&](int first, int last) { interleave.rows(out, first, last); });
}

int tiffOrientation(const FrameBuffer& fb)
{
    // Describes the pixels as stored: turning them upright does not change the frame's own
    // orientation, so the code returned here no longer fits samples laid out with
    // applyOrientation.
    switch (fb.orientation()) {
    case FrameBuffer::TOPRIGHT: return 2;
    case FrameBuffer::BOTTOMRIGHT: return 3;
    case FrameBuffer::NATURAL: return 4;
    default: return 1;
    }
}

} // namespace ari
