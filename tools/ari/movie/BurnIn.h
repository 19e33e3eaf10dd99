#pragma once
// Text burnt into a movie's frames (`--burn-in`): lines such as the time code, the clip name and
// the frame number, drawn in a dark box in the frame's bottom-left corner, white on grey,
// anti-aliased, with a monospaced font (fontconfig's, or one given) drawn with FreeType. The text
// is sized from the frame's height so that it stays legible when the movie is watched at a
// quarter of its size. The font is chosen by BurnInFont; the text is laid out and drawn by
// ari_fonts.so (modules/fonts/, which links FreeType and fontconfig), loaded by the first
// burn-in (FontModule.cpp).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "movie/BurnInFont.h"

namespace ari {

class BurnIn {
public:
    // Rendered glyphs kept from frame to frame. A 1620-line frame's two lines take 28 KB; all
    // 3316 glyphs of DejaVu Sans Mono Bold take 8 MB at that size, 3 GB at 32768 lines.
    static constexpr std::size_t defaultGlyphCacheBytes = std::size_t(64) << 20;

    // Opens the font (one burnInFont chose). Throws std::runtime_error when FreeType cannot
    // open it, or the module does not load. Once the rendered glyphs hold more than
    // `glyphCacheBytes` they are dropped before the next frame, so that lines with ever new
    // characters cannot make them grow to the font's whole repertoire.
    explicit BurnIn(const BurnInFont& font, std::size_t glyphCacheBytes = defaultGlyphCacheBytes);
    ~BurnIn();
    BurnIn(const BurnIn&) = delete;
    BurnIn& operator=(const BurnIn&) = delete;

    // Draws `lines` (UTF-8; characters the font lacks become its replacement glyph), one under
    // the other, into interleaved 16-bit RGB rows (width * height * 3 codes, top row first).
    // Text and box are clipped to the frame: a frame too small for them gets what fits.
    // Not safe to call from two threads at once on one BurnIn.
    void draw(std::span<std::uint16_t> rgb, int width, int height, const std::vector<std::string>& lines);

private:
    void* text_ = nullptr;  // the module's BurnInText
};

} // namespace ari
