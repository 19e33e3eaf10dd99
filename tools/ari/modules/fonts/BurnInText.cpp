#include "BurnInText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "GlyphCache.h"

namespace ari {
namespace {

// Sizes, from the frame's height. A cap height of 1/27 of the height is 40 px on a 1080-line
// frame, so 10 px when the movie is watched at a quarter of its size (the smallest size at which
// upper-case text reads without effort), 15 px for 1620 lines; small frames get at least 10 px.
constexpr int capHeightDivisor = 27;
constexpr int smallestCapHeight = 10;
// No frame needs letters larger than this (a 32768-line frame asks for 1214 px).
constexpr int largestCapHeight = 1500;
// Box and corner, in fractions of the cap height and of the frame's height.
constexpr double boxPaddingPerCap = 0.4;
constexpr double linePitchPerCap = 1.6;
constexpr double cornerMarginPerHeight = 0.02;

constexpr std::uint16_t fullScale = 65535;
// 15 % of full scale, opaque: the text must read on any picture, white highlights included.
constexpr std::uint16_t boxCode = 9830;

// The layout of one frame size, in pixels.
struct Layout {
    int capHeight = 0;
    int padding = 0;
    int linePitch = 0;
    int descent = 0;  // below the baseline, for descenders
    int margin = 0;
};

// The glyphs sized for a frame of `height` lines, and the box's measures around them.
Layout layoutFor(GlyphCache& glyphs, int height)
{
    glyphs.sizeForCapHeight(std::clamp(height / capHeightDivisor, smallestCapHeight, largestCapHeight));
    const int capHeight = glyphs.capHeight();
    return {capHeight, std::max(2, int(std::lround(boxPaddingPerCap * capHeight))),
            int(std::lround(linePitchPerCap * capHeight)), glyphs.descent(), int(std::lround(cornerMarginPerHeight * height))};
}

// A half-open rectangle; 64-bit so that no line is too long to measure.
struct Rect {
    std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    Rect intersect(const Rect& other) const
    {
        return {std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
    }
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// A glyph where it is drawn: its bitmap's top-left pixel in the frame.
struct PlacedGlyph {
    const GlyphBitmap* glyph;
    std::int64_t left, top;

    bool coversRow(std::int64_t y) const { return y >= top && y < top + glyph->rows; }
};

std::int64_t lineAdvance(GlyphCache& glyphs, const GlyphLine& line)
{
    std::int64_t sum = 0;
    for (const FT_UInt index : line) sum += glyphs.advance(index);
    return sum;
}

// The box: text lines one under the other with padding around, in the bottom-left corner.
Rect textBox(GlyphCache& glyphs, const Layout& layout, const std::vector<GlyphLine>& lines, int height)
{
    std::int64_t widest = 0;
    for (const GlyphLine& line : lines) widest = std::max(widest, lineAdvance(glyphs, line));
    const std::int64_t boxWidth = widest + 2 * layout.padding;
    const std::int64_t boxHeight = std::int64_t(2) * layout.padding + layout.capHeight +
                                   std::int64_t(lines.size() - 1) * layout.linePitch + layout.descent;
    const std::int64_t bottom = std::int64_t(height) - layout.margin;
    return {layout.margin, bottom - boxHeight, layout.margin + boxWidth, bottom};
}

// The glyphs of a line that show inside `clip`, from the pen on the baseline rightwards.
void place(GlyphCache& glyphs, const GlyphLine& line, std::int64_t penX, std::int64_t baseline, const Rect& clip,
           std::vector<PlacedGlyph>& placed)
{
    // A line more than two ems above or below the clip shows nothing: its glyphs are not rendered.
    const std::int64_t reach = 2 * std::int64_t(glyphs.emPixels());
    if (baseline + reach <= clip.y0 || baseline - reach >= clip.y1) return;
    for (const FT_UInt index : line) {
        if (penX >= clip.x1) return;  // the rest of a long line is clipped anyway
        const GlyphBitmap& shape = glyphs.bitmap(index);
        const PlacedGlyph where{&shape, penX + shape.left, baseline - shape.top};
        if (!Rect{where.left, where.top, where.left + shape.width, where.top + shape.rows}.intersect(clip).empty())
            placed.push_back(where);
        penX += glyphs.advance(index);
    }
}

class RgbFrame {
public:
    RgbFrame(std::span<std::uint16_t> rgb, int width) : rgb_(rgb), width_(width) {}

    std::uint16_t* pixel(std::int64_t x, std::int64_t y) const
    {
        return rgb_.data() + (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    }

    // The box and the text a row at a time, so that each row is blended while it is in cache.
    void paint(const Rect& box, const std::vector<PlacedGlyph>& text) const
    {
        for (std::int64_t y = box.y0; y < box.y1; ++y) {
            std::fill(pixel(box.x0, y), pixel(box.x1, y), boxCode);
            for (const PlacedGlyph& placed : text)
                if (placed.coversRow(y)) blendWhite(placed, y, box);
        }
    }

private:
    // White over what is there, by the glyph's coverage, in row y and inside `clip`.
    void blendWhite(const PlacedGlyph& placed, std::int64_t y, const Rect& clip) const
    {
        const std::int64_t x0 = std::max(placed.left, clip.x0);
        const std::int64_t x1 = std::min(placed.left + placed.glyph->width, clip.x1);
        const std::uint8_t* coverage =
            placed.glyph->coverage.data() + (y - placed.top) * placed.glyph->width + (x0 - placed.left);
        std::uint16_t* out = pixel(x0, y);
        for (std::int64_t x = x0; x < x1; ++x, ++coverage, out += 3) {
            if (*coverage == 0) continue;
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint16_t>(out[c] + ((fullScale - out[c]) * unsigned(*coverage) + 127) / 255);
        }
    }

    std::span<std::uint16_t> rgb_;
    int width_;
};

} // namespace

BurnInText::BurnInText(const BurnInFont& font, std::size_t glyphCacheBytes)
    : glyphs_(std::make_unique<GlyphCache>(font, glyphCacheBytes))
{
}

BurnInText::~BurnInText() = default;

void BurnInText::draw(std::span<std::uint16_t> rgb, int width, int height, const std::vector<std::string>& lines)
{
    // BurnIn::draw has checked that `rgb` holds the frame and that there is something to draw.
    const Layout layout = layoutFor(*glyphs_, height);
    glyphs_->trimBitmaps();
    std::vector<GlyphLine> text;
    text.reserve(lines.size());
    for (const std::string& line : lines) text.push_back(glyphs_->glyphLine(line));
    const Rect box = textBox(*glyphs_, layout, text, height);
    const Rect visible = box.intersect(Rect{0, 0, width, height});
    if (visible.empty()) return;
    std::vector<PlacedGlyph> placed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int64_t baseline = box.y0 + layout.padding + layout.capHeight + std::int64_t(i) * layout.linePitch;
        place(*glyphs_, text[i], box.x0 + layout.padding, baseline, visible, placed);
    }
    RgbFrame(rgb, width).paint(visible, placed);
}

} // namespace ari
