#include "ArriRaw/StoredRows.h"

#include <optional>

#include "ArriRaw/Limits.h"

#include "core/CfaPattern.h"
#include "core/FileValidation.h"
#include "core/RenderJobBuilder.h"
#include "render/Unpack.h"

namespace ArriRaw {
namespace {

Channel channelOf(core::CfaColor color) noexcept {
    switch (color) {
        case core::CfaColor::Red: return Red;
        case core::CfaColor::Green: return Green;
        default: return Blue;
    }
}

// The camera's pattern as the renderer's phase: green at the raster's top-left (greenParity 0),
// the other colour of each row as the decoder's colour-filter rule gives it.
CfaPhase rasterPhase(render::CfaLayout layout) noexcept {
    CfaPhase phase;
    phase.rowColor[0] = channelOf(core::colorAt(layout, 1, 0));
    phase.rowColor[1] = channelOf(core::colorAt(layout, 0, 1));
    return phase;
}

} // namespace

StoredRows::StoredRows() noexcept = default;

int StoredRows::maxRasterSide() noexcept { return static_cast<int>(limits::maxSide); }

ErrorValue StoredRows::open(const void* bytes, unsigned long size) noexcept {
    *this = StoredRows();
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    std::optional<core::ValidatedFile> validated;
    if (auto e = core::validateFile(file, size, validated)) return e;
    const render::SourceFormat source = core::makeSourceFormat(*validated);
    file_ = file;
    fileSize_ = size;
    dataOffset_ = source.dataOffset;
    phase_ = rasterPhase(source.cfa);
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
