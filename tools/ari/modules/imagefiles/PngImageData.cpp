/*
 * Encodes a frame's rows as the zlib stream that PNG image data consists of. pngImageData cuts the
 * rows into bands and hands them to threads, where deflateBand fetches each row through pngRow,
 * filters it against the row above and deflates the whole band in one call. The calling thread
 * then joins the results in row order, since both the deflate blocks and the combined checksum
 * depend on that order. Threads share only the input and a vector in which each band has its own
 * slot.
 */
#include "PngImageData.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/RowBands.h"

namespace ari {
namespace {

// Each band starts with an empty deflate window, so smaller bands would compress worse, while
// larger ones leave less to share among threads.
constexpr int bandRows = 64;

// PNG's Paeth predictor of a byte from its left, upper and upper-left neighbours, without
// branches so that the row loop vectorises.
inline int paeth(int left, int up, int upLeft)
{
    // The distances of left, up and upLeft from left + up - upLeft, simplified. For left 10, up 20
    // and upLeft 12 they are 8, 2 and 6, so up is chosen. The <= comparisons settle ties in the
    // order left, up, upLeft, which a PNG reader repeats.
    const int pa = std::abs(up - upLeft), pb = std::abs(left - upLeft), pc = std::abs(left + up - 2 * upLeft);
    const int upOrUpLeft = pb <= pc ? up : upLeft;
    return pa <= pb && pa <= pc ? left : upOrUpLeft;
}

// One row as the file stores it: the filter type byte, then each byte less its Paeth prediction
// from the previous row (`above`, zeros for the first).
void filterRow(const unsigned char* row, const unsigned char* above, std::size_t bytes, std::size_t pixelBytes, unsigned char* out)
{
    out[0] = 4;  // Paeth
    unsigned char* filtered = out + 1;
    // The first pixel has no left neighbour; with zeros there the prediction comes out as the byte
    // above.
    for (std::size_t i = 0; i < pixelBytes; ++i) filtered[i] = static_cast<unsigned char>(row[i] - paeth(0, above[i], 0));
    for (std::size_t i = pixelBytes; i < bytes; ++i)
        filtered[i] = static_cast<unsigned char>(row[i] - paeth(row[i - pixelBytes], above[i], above[i - pixelBytes]));
}

// Row y in PNG's order: 16-bit samples big-endian.
void pngRow(const FramePixels& pixels, const std::vector<std::uint16_t>& review, int y, SampleKind kind, unsigned char* out)
{
    sampleRow(pixels, review, y, kind, out);
    if (kind != SampleKind::Uint16) return;
    auto* samples = reinterpret_cast<std::uint16_t*>(out);
    for (std::size_t i = 0; i < std::size_t(pixels.width) * 3; ++i) samples[i] = __builtin_bswap16(samples[i]);
}

struct Band {
    std::vector<unsigned char> deflated;
    uLong adler = 0;
    // Length before deflating, which adler32_combine needs to append this band's checksum to those
    // before it.
    std::size_t filteredBytes = 0;
};

Band deflateBand(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind, int level, int first,
                 int end)
{
    const std::size_t rowBytes = std::size_t(pixels.width) * 3 * sampleBytes(kind);
    const std::size_t pixelBytes = 3 * sampleBytes(kind);
    std::vector<unsigned char> above(rowBytes), row(rowBytes), filtered((rowBytes + 1) * (end - first));
    // The filter looks across the band's edge, so the row before it is fetched again here; the
    // first band keeps the zeros.
    if (first > 0) pngRow(pixels, review, first - 1, kind, above.data());
    for (int y = first; y < end; ++y) {
        pngRow(pixels, review, y, kind, row.data());
        filterRow(row.data(), above.data(), rowBytes, pixelBytes, filtered.data() + (rowBytes + 1) * (y - first));
        // The unfiltered row becomes the next one's `above`; the old buffer is overwritten by the
        // next pngRow.
        row.swap(above);
    }
    Band band;
    band.filteredBytes = filtered.size();
    band.adler = adler32(adler32(0, nullptr, 0), filtered.data(), static_cast<uInt>(filtered.size()));
    z_stream stream{};
    // Negative window bits give raw deflate without header or trailer, so that bands can be
    // joined.
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("cannot encode PNG: zlib cannot start a deflate stream");
    // The 16 bytes leave room for the empty stored block that a sync flush adds.
    band.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = band.deflated.data();
    stream.avail_out = static_cast<uInt>(band.deflated.size());
    const bool last = end == pixels.height;
    // Only the band that reaches the image's end may carry the final-block mark, since an inflater
    // stops there.
    const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool done = last ? result == Z_STREAM_END : result == Z_OK && stream.avail_in == 0;
    band.deflated.resize(band.deflated.size() - stream.avail_out);
    deflateEnd(&stream);
    if (!done) throw std::runtime_error("cannot encode PNG: zlib failed to deflate the image");
    return band;
}

} // namespace

std::vector<unsigned char> pngImageData(const FramePixels& pixels, const std::vector<std::uint16_t>& review, SampleKind kind,
                                        int level, int threads)
{
    // Rounded up: 130 rows give 3 bands, the last of 2 rows.
    const int bandCount = (pixels.height + bandRows - 1) / bandRows;
    std::vector<Band> bands(bandCount);
    forEachRowBand(pixels.height, bandRows, threads, [&](int first, int end) {
        // No lock is needed, as each band fills its own slot; this relies on `first` being a
        // multiple of bandRows.
        bands[first / bandRows] = deflateBand(pixels, review, kind, level, first, end);
    });
    std::vector<unsigned char> stream = {0x78, 0x01};  // deflate with a 32 KB window, no dictionary
    uLong adler = adler32(0, nullptr, 0);
    for (const Band& band : bands) {
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.filteredBytes));
    }
    // zlib stores the checksum most significant byte first.
    for (int shift = 24; shift >= 0; shift -= 8) stream.push_back(static_cast<unsigned char>(adler >> shift));
    return stream;
}

} // namespace ari
