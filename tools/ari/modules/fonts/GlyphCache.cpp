/*
 * Renders and measures a font's glyphs on demand and keeps the results by glyph index. A size has
 * to be set before anything else is asked, since that step gives the advance and bitmap tables
 * their length and empties them. Text then becomes a line of indices, which are used to look up
 * advances for layout and bitmaps for drawing, each filled on first use. All of it shares one
 * FreeType face, whose glyph slot is overwritten by every load, so bitmaps are copied out of it.
 */
#include "GlyphCache.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include FT_ADVANCES_H

#include "base/Utf8Text.h"

namespace ari {
namespace {

GlyphBitmap copyBitmap(const FT_GlyphSlot slot)
{
    GlyphBitmap glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    // A glyph without a grey bitmap keeps its offsets but has zero width and rows, so it draws
    // nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(std::size_t(glyph.width) * glyph.rows);
    const std::size_t pitch = std::size_t(std::abs(bitmap.pitch));
    for (int r = 0; r < glyph.rows; ++r) {
        // A negative pitch stores the rows bottom first.
        const int stored = bitmap.pitch < 0 ? glyph.rows - 1 - r : r;
        // Rows are packed to exactly `width` bytes; the padding that FreeType's pitch may add is
        // left behind.
        std::copy_n(bitmap.buffer + pitch * stored, glyph.width, glyph.coverage.begin() + std::ptrdiff_t(r) * glyph.width);
    }
    return glyph;
}

} // namespace

GlyphCache::GlyphCache(const BurnInFont& font, std::size_t bitmapBudget)
    : library_(newFreeTypeLibrary()), bitmapBudget_(bitmapBudget)
{
    std::string fault;
    face_ = openFace(library_.get(), font, fault);
    if (!face_) throw std::runtime_error("burn-in: " + fault);
}

void GlyphCache::sizeForCapHeight(int capHeight)
{
    if (capHeight == sizedFor_) return;
    sizedFor_ = 0;  // until the size below is set
    double capPerEm = 0.73;
    if (FT_Load_Char(face_.get(), 'H', FT_LOAD_NO_SCALE) == 0 && face_->glyph->metrics.horiBearingY > 0)
        capPerEm = double(face_->glyph->metrics.horiBearingY) / face_->units_per_EM;
    // With the fallback of 0.73, a cap height of 73 gives 73 / 0.73 = 100 pixels per em.
    const auto pixelsPerEm = static_cast<FT_UInt>(std::lround(capHeight / capPerEm));
    if (const FT_Error error = FT_Set_Pixel_Sizes(face_.get(), 0, pixelsPerEm))
        throw std::runtime_error("burn-in: FreeType cannot size the font (error " + std::to_string(error) + ")");
    capHeight_ = std::max(measuredCapHeight(), 1);
    advances_.assign(std::size_t(face_->num_glyphs), -1);
    bitmaps_.assign(std::size_t(face_->num_glyphs), std::nullopt);
    bitmapBytes_ = 0;
    sizedFor_ = capHeight;
}

int GlyphCache::measuredCapHeight()
{
    if (FT_Load_Char(face_.get(), 'H', FT_LOAD_DEFAULT) != 0) return 0;
    // Metrics are in 1/64 pixel; adding 32 rounds to nearest, so 700 (10.94 pixels) gives 732 >> 6
    // = 11.
    return static_cast<int>((face_->glyph->metrics.horiBearingY + 32) >> 6);
}

// FreeType's descender is negative below the baseline; it is negated and rounded up, so -150 gives
// 213 >> 6 = 3 pixels.
int GlyphCache::descent() const { return int((-face_->size->metrics.descender + 63) >> 6); }

int GlyphCache::emPixels() const { return face_->size->metrics.y_ppem; }

GlyphLine GlyphCache::glyphLine(std::string_view utf8) const
{
    GlyphLine line;
    for (const char32_t code : decodeUtf8(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face_.get(), code);
        // Keeps indices inside the tables, which advance() and bitmap() index without a check.
        line.push_back(index < advances_.size() ? index : 0);
    }
    return line;
}

int GlyphCache::advance(FT_UInt index)
{
    int& cached = advances_[index];
    if (cached < 0) {
        FT_Fixed advance = 0;  // 16.16 pixels
        // From 1/64 pixel to 16.16: 640 (10 pixels) << 10 is 655360, which is 10 * 65536.
        if (FT_Get_Advance(face_.get(), index, FT_LOAD_DEFAULT, &advance) != 0) advance = face_->size->metrics.max_advance << 10;
        cached = static_cast<int>((advance + 0x8000) >> 16);
    }
    return cached;
}

const GlyphBitmap& GlyphCache::bitmap(FT_UInt index)
{
    std::optional<GlyphBitmap>& cached = bitmaps_[index];
    if (!cached) {
        // A failure is stored as an empty bitmap too, so it is not tried again until the bitmaps
        // are dropped.
        cached = FT_Load_Glyph(face_.get(), index, FT_LOAD_RENDER) == 0 ? copyBitmap(face_->glyph) : GlyphBitmap{};
        bitmapBytes_ += cached->coverage.size();
    }
    return *cached;
}

void GlyphCache::trimBitmaps()
{
    if (bitmapBytes_ <= bitmapBudget_) return;
    bitmaps_.assign(bitmaps_.size(), std::nullopt);
    bitmapBytes_ = 0;
}

} // namespace ari
