/*
 * Gives access to a file's samples row by row without rendering. open validates the file and keeps
 * the few format values that are needed later; read then unpacks part of one row into the caller's
 * buffer and reports no error, so open must have succeeded first.
 */
#include "ArriRaw/StoredRows.h"

#include <optional>

#include "ArriRaw/Limits.h"
#include "core/FileValidation.h"
#include "core/RenderJobBuilder.h"
#include "render/Unpack.h"

namespace ArriRaw {

StoredRows::StoredRows() noexcept = default;

int StoredRows::maxRasterSide() noexcept { return static_cast<int>(limits::maxSide); }

ErrorValue StoredRows::open(const void* bytes, unsigned long size) noexcept {
    *this = StoredRows();
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    std::optional<core::ValidatedFile> validated;
    if (auto e = core::validateFile(file, size, validated)) return e;
    const render::SourceFormat source = core::makeSourceFormat(*validated);
    // Only the pointer is kept, so the caller's bytes must outlive the reads.
    file_ = file;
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
    // Levels, gains and active area stay at their defaults; these four values are all that is
    // carried over.
    source.rasterWidth = width_;
    source.rasterHeight = height_;
    source.dataType = dataType_;
    source.dataOffset = dataOffset_;
    render::RowUnpacker(source, file_, fileSize_).unpack(row, x0, count, out);
}

} // namespace ArriRaw
