// The renderer's row unpacker, and the decoder's public StoredRows (the plug-in's fast path reads
// through it), against a plain reading of the stored sample layout on arbitrary rasters: any row,
// any column range, every data type, a raster that ends anywhere inside a 12-byte group (the
// packed stream always on a whole 32-bit word). The first five bytes choose the layout; the rest
// is the data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "ArriRaw/StoredRows.h"
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "ReferenceUnpack.h"
#include "render/Unpack.h"

namespace {

using referenceunpack::DataBytes;
using referenceunpack::referenceSample;

constexpr std::size_t layoutBytes = 5;

struct Raster {
    int dataType, width, height;
};

// Reads row `y` over [0, width) and [x0, x0 + count) with `read` and compares every sample.
template <class Read>
void checkRow(const char* reader, const Raster& r, const DataBytes& bytes, int y, int x0, int count, Read read)
{
    std::vector<std::uint16_t> row(static_cast<std::size_t>(r.width));
    for (const auto& [first, n] : {std::pair{0, r.width}, std::pair{x0, count}}) {
        read(y, first, n, row.data());
        for (int i = 0; i < n; ++i) {
            const std::uint16_t expected = referenceSample(bytes, r.dataType, r.width, y, first + i);
            if (row[static_cast<std::size_t>(i)] != expected) {
                std::fprintf(stderr, "unpack fuzzer: %s: type %d width %d row %d column %d: %u, expected %u\n", reader,
                             r.dataType, r.width, y, first + i, row[static_cast<std::size_t>(i)], expected);
                std::abort();
            }
        }
    }
}

// A file of the data behind a minimal valid header, the tail (bytes past the exact count) kept.
std::vector<std::uint8_t> fileOf(const Raster& r, const std::uint8_t* data, std::size_t size)
{
    ArriRawMeta::ArriFileHeaderV3 header{};
    std::memcpy(header.Magic, "ARRI", 4);
    const std::uint8_t marker[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(&header.ByteOrder, marker, 4);
    header.ImageDataOffset = sizeof header;
    header.Image.Width = static_cast<std::uint32_t>(r.width);
    header.Image.Height = static_cast<std::uint32_t>(r.height);
    header.Image.DataType = static_cast<std::uint32_t>(r.dataType);
    std::vector<std::uint8_t> file(sizeof header + size);
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, data, size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < layoutBytes) return 0;
    using ArriRaw::render::SourceFormat;
    SourceFormat source;
    static constexpr int dataTypes[3] = {1, 2, 4};
    source.dataType = dataTypes[data[0] % 3];
    source.rasterWidth = 2 + 2 * ((data[1] | data[2] << 8) % 1024);
    source.dataOffset = layoutBytes;
    const std::uint64_t rowBytes = source.dataType == 1 ? std::uint64_t(source.rasterWidth) * 3 / 2
                                                        : std::uint64_t(source.rasterWidth) * 2;
    source.rasterHeight = static_cast<int>(std::min<std::uint64_t>((size - layoutBytes) / rowBytes, 4096));
    // Rows that end half-way into a packed word the data does not complete: one row fewer fits.
    if (source.rasterHeight > 0 && !ArriRaw::render::rasterFitsFile(source, size)) --source.rasterHeight;
    if (source.rasterHeight < 1 || !ArriRaw::render::rasterFitsFile(source, size)) return 0;
    const Raster raster{source.dataType, source.rasterWidth, source.rasterHeight};

    // The raster's bytes, the packed stream's last word whole, are all in the data.
    const auto readable = [](const SourceFormat& s) { return ArriRaw::render::rasterByteCount(s); };
    const DataBytes bytes{data + layoutBytes, readable(source)};
    const int x0 = data[3] % source.rasterWidth;
    const int count = 1 + data[4] % (source.rasterWidth - x0);

    const ArriRaw::render::RowUnpacker unpacker(source, data, size);
    for (int y = 0; y < source.rasterHeight; ++y)
        checkRow("RowUnpacker", raster, bytes, y, x0, count,
                 [&](int row, int first, int n, std::uint16_t* out) { unpacker.unpack(row, first, n, out); });

    // The same samples behind a header, through the decoder's validation: the file's rows are
    // even in number, and its tail after the exact count is the same as above.
    if (raster.height < 2) return 0;
    const Raster even{raster.dataType, raster.width, raster.height & ~1};
    const std::vector<std::uint8_t> file = fileOf(even, data + layoutBytes, size - layoutBytes);
    ArriRaw::StoredRows rows;
    if (const auto status = rows.open(file.data(), file.size()); status.isError()) {
        std::fprintf(stderr, "unpack fuzzer: StoredRows refused type %d %d x %d: %s\n", even.dataType, even.width,
                     even.height, status.message());
        std::abort();
    }
    SourceFormat evenSource = source;
    evenSource.rasterHeight = even.height;
    const DataBytes evenBytes{data + layoutBytes, readable(evenSource)};
    for (int y = 0; y < even.height; ++y)
        checkRow("StoredRows", even, evenBytes, y, x0, count,
                 [&](int row, int first, int n, std::uint16_t* out) { rows.read(row, first, n, out); });
    return 0;
}
