#pragma once
// movie/BurnIn.h's text, drawn here: the lines laid out with the glyphs GlyphCache keeps, in a
// dark box in the frame's bottom-left corner. movie/BurnIn forwards to it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "movie/BurnInEntry.h"

namespace ari {

class GlyphCache;

class BurnInText {
public:
    // As BurnIn's.
    BurnInText(const BurnInFont& font, std::size_t glyphCacheBytes);
    ~BurnInText();
    BurnInText(const BurnInText&) = delete;
    BurnInText& operator=(const BurnInText&) = delete;

    void draw(std::span<std::uint16_t> rgb, int width, int height, const std::vector<std::string>& lines);

private:
    std::unique_ptr<GlyphCache> glyphs_;
};

} // namespace ari
