/*
 * Reads stored samples row by row from a file already in memory, without rendering it. Opening
 * checks the header and the extent of the image data, then keeps a pointer and a few format
 * values, from which each read builds its unpacker. The bytes are not copied, so they must outlive
 * the reads.
 */
#include "ArriRaw/StoredRows.h"

#include "ArriRaw/ArriRawImageDecoder.h"
#include "ArriRaw/Limits.h"
#include "ArriRaw/RawImageMetadata.h"
#include "core/FileValidation.h"
#include "core/RenderJobBuilder.h"
#include "render/Unpack.h"

namespace ArriRaw {

StoredRows::StoredRows() noexcept = default;

int StoredRows::maxRasterSide() noexcept { return static_cast<int>(limits::maxSide); }

ErrorValue StoredRows::open(const void* bytes, unsigned long size) noexcept {
    *this = StoredRows();
    RawImageMetadata metadata;
    if (auto e = ArriRawImageDecoder::readHeader(metadata, bytes, size)) return e;
    return open(metadata, bytes, size);
}

// The reset comes first, so a failed open leaves a default object and not the previous file.
ErrorValue StoredRows::open(const RawImageMetadata& metadata, const void* bytes, unsigned long size) noexcept {
    *this = StoredRows();
    if (!metadata.isValid()) return fail("stored rows need a header that was read successfully");
    const core::ValidatedFile validated = core::validatedFileOf(metadata);
    // Valid metadata says nothing about this buffer's length, so the data's extent is tested
    // against `size` before the pointer is kept.
    if (auto e = core::checkImageData(validated, size)) return e;
    const render::SourceFormat source = core::makeSourceFormat(validated);
    file_ = static_cast<const std::uint8_t*>(bytes);
    fileSize_ = size;
    dataOffset_ = source.dataOffset;
    phase_ = render::rasterPhase(source.cfa);
    width_ = source.rasterWidth;
    height_ = source.rasterHeight;
    dataType_ = source.dataType;
    return {};
}

void StoredRows::read(int row, int x0, int count, std::uint16_t* out) const noexcept {
    // The unpacker is a few words made from the format; making it per call keeps the renderer's
    // types out of the public header.
    render::SourceFormat source;
    source.rasterWidth = width_;
    source.rasterHeight = height_;
    source.dataType = dataType_;
    source.dataOffset = dataOffset_;
    render::RowUnpacker(source, file_, fileSize_).unpack(row, x0, count, out);
}

} // namespace ArriRaw
