#pragma once
// The burn-in's font at one size: FreeType's face, with the advances and rendered bitmaps of the
// glyphs used so far at that size (the bitmaps up to a budget). Glyphs are rendered only once
// they show, so that a line measured but cut off renders nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "movie/BurnInEntry.h"
#include "FreeTypeFace.h"

namespace ari {

// A glyph's anti-aliased coverage (0..255), top row first, and where it sits from the pen.
struct GlyphBitmap {
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

using GlyphLine = std::vector<FT_UInt>;  // glyph indices

class GlyphCache {
public:
    // Opens the font; throws std::runtime_error when FreeType cannot.
    GlyphCache(const BurnInFont& font, std::size_t bitmapBudget);

    // Sizes the face so that its "H" is `capHeight` pixels tall (from the outline; 0.73 em,
    // DejaVu's, when the font has no "H"), dropping the glyphs of another size. Nothing changes
    // when it has that size already. Throws std::runtime_error when FreeType cannot size it.
    void sizeForCapHeight(int capHeight);

    // At the size set: the rendered height of "H" (at least 1), the pixels below the baseline
    // that descenders take, and the em in pixels.
    int capHeight() const { return capHeight_; }
    int descent() const;
    int emPixels() const;

    // The glyphs of UTF-8 text; code points the font lacks get glyph 0, its replacement glyph.
    GlyphLine glyphLine(std::string_view utf8) const;

    // Hinted, in whole pixels; a glyph FreeType cannot load advances as the widest does.
    int advance(FT_UInt index);
    // A glyph that fails to render draws nothing. The reference holds until trimBitmaps or
    // sizeForCapHeight.
    const GlyphBitmap& bitmap(FT_UInt index);
    // Drops the bitmaps once they hold more than the budget; between frames only, as the glyphs
    // placed for a frame point into them.
    void trimBitmaps();

private:
    int measuredCapHeight();

    FreeTypeLibrary library_;
    FreeTypeFace face_;    // destroyed before its library
    int sizedFor_ = 0;     // the cap height asked for the size below; 0: none set
    int capHeight_ = 0;
    // By glyph index, so bounded by the font; -1 for an advance not yet known.
    std::vector<int> advances_;
    std::vector<std::optional<GlyphBitmap>> bitmaps_;
    std::size_t bitmapBytes_ = 0;  // the coverage `bitmaps_` holds
    std::size_t bitmapBudget_;
};

} // namespace ari
