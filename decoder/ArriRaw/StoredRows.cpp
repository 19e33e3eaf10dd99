/*
 * Gives access to the stored codes of a file's raster. open validates the bytes, then derives the
 * source format, and from that the colour phase and the size; read afterwards unpacks part of one
 * row.
 */
#include "ArriRaw/StoredRows.h"

#include "core/CfaPattern.h"
#include "core/FileValidation.h"
#include "core/RenderJobBuilder.h"

namespace ArriRaw {
namespace {

render::Channel channelOf(core::CfaColor color) noexcept {
    switch (color) {
        case core::CfaColor::Red: return render::Red;
        case core::CfaColor::Green: return render::Green;
        default: return render::Blue;
    }
}

// The camera's pattern as the renderer's phase: green at the raster's top-left (greenParity 0),
// the other colour of each row as the decoder's colour-filter rule gives it.
render::CfaPhase rasterPhase(render::CfaLayout layout) noexcept {
    // Green sits where x + y is even, so the other colour is found at x = 1 in row 0 and at x = 0
    // in row 1.
    render::CfaPhase phase;
    phase.rowColor[0] = channelOf(core::colorAt(layout, 1, 0));
    phase.rowColor[1] = channelOf(core::colorAt(layout, 0, 1));
    return phase;
}

} // namespace

StoredRows::StoredRows() noexcept = default;

int StoredRows::maxRasterSide() noexcept { return static_cast<int>(core::maxSide); }

ErrorValue StoredRows::open(const void* bytes, unsigned long size) noexcept {
    *this = StoredRows();
    const auto* file = static_cast<const std::uint8_t*>(bytes);
    core::ValidatedFile validated;
    if (auto e = core::validateFile(file, size, validated)) return e;
    const render::SourceFormat source = core::makeSourceFormat(validated);
    unpacker_ = render::RowUnpacker(source, file, size);
    phase_ = rasterPhase(source.cfa);
    width_ = source.rasterWidth;
    height_ = source.rasterHeight;
    dataType_ = source.dataType;
    return {};
}

// Call only after a successful open. Row and columns are passed on unchecked, and out needs room
// for count codes.
void StoredRows::read(int row, int x0, int count, std::uint16_t* out) const noexcept {
    unpacker_.unpack(row, x0, count, out);
}

} // namespace ArriRaw
