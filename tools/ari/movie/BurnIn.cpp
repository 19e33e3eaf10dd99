#include "movie/BurnIn.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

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
constexpr char32_t replacementCharacter = 0xfffd;

// --- UTF-8 --------------------------------------------------------------------------------------

bool isContinuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// The bytes a lead byte announces, 0 for a byte no sequence starts with.
int sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

// The second byte's range, which rules out overlong forms, surrogates and code points past U+10FFFF.
bool secondByteFits(unsigned char lead, unsigned char second)
{
    if (lead == 0xe0) return second >= 0xa0 && second <= 0xbf;
    if (lead == 0xed) return second >= 0x80 && second <= 0x9f;
    if (lead == 0xf0) return second >= 0x90 && second <= 0xbf;
    if (lead == 0xf4) return second >= 0x80 && second <= 0x8f;
    return isContinuation(second);
}

// Decodes the sequence at `at`, advancing past it. A broken sequence becomes U+FFFD and consumes
// its longest valid beginning (at least one byte), as Unicode recommends.
char32_t nextCodePoint(std::string_view text, std::size_t& at)
{
    const auto lead = static_cast<unsigned char>(text[at++]);
    const int length = sequenceLength(lead);
    if (length == 1) return lead;
    if (length == 0) return replacementCharacter;
    char32_t code = lead & (0x7f >> length);
    for (int i = 1; i < length; ++i) {
        if (at == text.size()) return replacementCharacter;
        const auto next = static_cast<unsigned char>(text[at]);
        if (i == 1 ? !secondByteFits(lead, next) : !isContinuation(next)) return replacementCharacter;
        code = code << 6 | (next & 0x3f);
        ++at;
    }
    return code;
}

std::u32string codePoints(std::string_view text)
{
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) out += nextCodePoint(text, at);
    return out;
}

// --- Font ---------------------------------------------------------------------------------------

struct FreeTypeFree {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, FreeTypeFree>;
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FreeTypeFree>;

FreeTypeLibrary newFreeTypeLibrary()
{
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library))
        throw std::runtime_error("burn-in: FreeType could not be set up (error " + std::to_string(error) + ")");
    return FreeTypeLibrary(library);
}

// The face, or why it will not do: a font FreeType cannot open, or one that cannot be scaled to
// the frame's size, or that has no glyph 0 to draw the characters it lacks with.
FreeTypeFace openFace(FT_Library library, const BurnInFont& font, std::string& fault)
{
    FT_Face opened = nullptr;
    if (const FT_Error error = FT_New_Face(library, font.file.c_str(), font.faceIndex, &opened)) {
        fault = "FreeType cannot open the font " + font.file + " (error " + std::to_string(error) + ")";
        return nullptr;
    }
    FreeTypeFace face(opened);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        fault = "the font " + font.file + " is not scalable";
    else if (face->num_glyphs <= 0)
        fault = "the font " + font.file + " has no glyphs";
    return fault.empty() ? std::move(face) : nullptr;
}

// Only a fixed-width font will do: the lines of time code and frame numbers keep their width from
// frame to frame. fontconfig's spacing property cannot tell: it calls Noto Sans Mono
// proportional, for the double- and triple-width symbols and two odd glyphs among its 2800
// characters of one width. What is measured instead are the characters lines are mostly made
// of, printable ASCII: all there, and all of one advance in the font's own units. Empty when so.
std::string monospaceFault(FT_Face face, const std::string& file)
{
    FT_Fixed common = 0;
    char commonCharacter = 0;
    for (char c = ' '; c <= '~'; ++c) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<unsigned char>(c));
        if (index == 0) return "the font " + file + " has no '" + c + "'";
        FT_Fixed advance = 0;
        if (FT_Get_Advance(face, index, FT_LOAD_NO_SCALE, &advance) != 0)
            return "the font " + file + " gives no width for '" + c + "'";
        if (commonCharacter == 0) {
            common = advance;
            commonCharacter = c;
        } else if (advance != common) {
            return "the font " + file + " is not monospaced ('" + commonCharacter + "' and '" + c + "' differ in width)";
        }
    }
    return {};
}

// Why `font` will not do for the burn-in; empty when it will.
std::string burnInFault(FT_Library library, const BurnInFont& font)
{
    std::string fault;
    const FreeTypeFace face = openFace(library, font, fault);
    return face ? monospaceFault(face.get(), font.file) : fault;
}

std::string fontconfigText(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

struct FontconfigFree {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FontconfigConfig = std::unique_ptr<FcConfig, FontconfigFree>;
using FontconfigPattern = std::unique_ptr<FcPattern, FontconfigFree>;
using FontconfigSet = std::unique_ptr<FcFontSet, FontconfigFree>;

// Every font fontconfig has, best match for "monospace:bold" first, from a configuration of our
// own: the process's default one (FcInit, FcFini) is left to whoever else uses fontconfig in it.
std::vector<std::pair<BurnInFont, std::string>> monospaceCandidates()
{
    const FontconfigConfig config(FcInitLoadConfigAndFonts());
    const FontconfigPattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("monospace:bold")));
    if (!config || !pattern) throw std::runtime_error("burn-in: fontconfig could not be set up");
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // Untrimmed: a monospaced font whose characters the better matches already cover still counts.
    const FontconfigSet sorted(FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    std::vector<std::pair<BurnInFont, std::string>> candidates;  // with their family names
    for (int i = 0; sorted && i < sorted->nfont; ++i) {
        BurnInFont font{fontconfigText(sorted->fonts[i], FC_FILE)};
        FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &font.faceIndex);
        if (!font.file.empty()) candidates.emplace_back(std::move(font), fontconfigText(sorted->fonts[i], FC_FAMILY));
    }
    return candidates;
}

constexpr const char* fontAdvice = "install fonts-dejavu-core, or give --burn-in-font FILE";
constexpr std::size_t refusalsNamed = 3;

// fontconfig's first candidate that will do, else an error that says what each of the best was.
BurnInFont fontconfigMonospace()
{
    const auto candidates = monospaceCandidates();
    if (candidates.empty())
        throw std::runtime_error(std::string("burn-in: fontconfig finds no monospace font: it finds no fonts at all; ") +
                                 fontAdvice);
    const FreeTypeLibrary library = newFreeTypeLibrary();
    std::string refusals;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const auto& [font, family] = candidates[i];
        const std::string fault = burnInFault(library.get(), font);
        if (fault.empty()) return font;
        if (i < refusalsNamed) refusals += (i == 0 ? "" : "; ") + ("\"" + family + "\": " + fault);
    }
    if (candidates.size() > refusalsNamed)
        refusals += "; and " + std::to_string(candidates.size() - refusalsNamed) + " more";
    throw std::runtime_error("burn-in: fontconfig finds no monospace font, only " + refusals + "; " + fontAdvice);
}

} // namespace

BurnInFont burnInFont(const std::string& chosenFile)
{
    if (chosenFile.empty()) return fontconfigMonospace();
    const BurnInFont font{chosenFile};
    const std::string fault = burnInFault(newFreeTypeLibrary().get(), font);
    if (!fault.empty()) throw std::runtime_error("burn-in: " + fault);
    return font;
}

namespace {

// A glyph's anti-aliased coverage (0..255), top row first, and where it sits from the pen.
struct GlyphBitmap {
    int left = 0;  // from the pen to the bitmap's first column
    int top = 0;   // from the baseline up to the bitmap's first row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

GlyphBitmap copyBitmap(const FT_GlyphSlot slot)
{
    GlyphBitmap glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.buffer == nullptr) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(std::size_t(glyph.width) * glyph.rows);
    const std::size_t pitch = std::size_t(std::abs(bitmap.pitch));
    for (int r = 0; r < glyph.rows; ++r) {
        // A negative pitch stores the rows bottom first.
        const int stored = bitmap.pitch < 0 ? glyph.rows - 1 - r : r;
        std::copy_n(bitmap.buffer + pitch * stored, glyph.width, glyph.coverage.begin() + std::ptrdiff_t(r) * glyph.width);
    }
    return glyph;
}

// The layout of one frame size, in pixels.
struct Layout {
    int capHeight = 0;
    int padding = 0;
    int linePitch = 0;
    int descent = 0;  // below the baseline, for descenders
    int margin = 0;
};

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

using GlyphLine = std::vector<FT_UInt>;  // glyph indices

} // namespace

// FreeType's face, set to the size of the last frame drawn, with the advances and bitmaps of the
// glyphs used so far at that size (the bitmaps up to a budget). Glyphs are rendered only once they
// show, so that a line measured but cut off renders nothing.
struct BurnIn::Font {
    FreeTypeLibrary library;
    FreeTypeFace face;  // destroyed before its library
    int frameHeight = 0;  // the frame height the size and glyphs below are for
    Layout layout;
    // By glyph index, so bounded by the font; -1 for an advance not yet known.
    std::vector<int> advances;
    std::vector<std::optional<GlyphBitmap>> bitmaps;
    std::size_t bitmapBytes = 0;  // the coverage `bitmaps` holds
    std::size_t bitmapBudget;

    Font(const BurnInFont& file, std::size_t bitmapBudget);

    void sizeFor(int height);
    GlyphLine glyphLine(std::string_view utf8) const;
    int advance(FT_UInt index);
    const GlyphBitmap& bitmap(FT_UInt index);
    void trimBitmaps();
    int measuredCapHeight();
    std::int64_t lineAdvance(const GlyphLine& line);
    Rect box(const std::vector<GlyphLine>& lines, int height);
    void place(const GlyphLine& line, std::int64_t penX, std::int64_t baseline, const Rect& clip,
               std::vector<PlacedGlyph>& placed);
};

BurnIn::Font::Font(const BurnInFont& file, std::size_t budget) : library(newFreeTypeLibrary()), bitmapBudget(budget)
{
    std::string fault;
    face = openFace(library.get(), file, fault);
    if (!face) throw std::runtime_error("burn-in: " + fault);
}

// Code points the font lacks get glyph 0, the font's own replacement glyph.
GlyphLine BurnIn::Font::glyphLine(std::string_view utf8) const
{
    GlyphLine line;
    for (const char32_t code : codePoints(utf8)) {
        const FT_UInt index = FT_Get_Char_Index(face.get(), code);
        line.push_back(index < advances.size() ? index : 0);
    }
    return line;
}

// Hinted, in whole pixels; a glyph FreeType cannot load advances as the widest does.
int BurnIn::Font::advance(FT_UInt index)
{
    int& cached = advances[index];
    if (cached < 0) {
        FT_Fixed advance = 0;  // 16.16 pixels
        if (FT_Get_Advance(face.get(), index, FT_LOAD_DEFAULT, &advance) != 0) advance = face->size->metrics.max_advance << 10;
        cached = static_cast<int>((advance + 0x8000) >> 16);
    }
    return cached;
}

// A glyph that fails to render draws nothing.
const GlyphBitmap& BurnIn::Font::bitmap(FT_UInt index)
{
    std::optional<GlyphBitmap>& cached = bitmaps[index];
    if (!cached) {
        cached = FT_Load_Glyph(face.get(), index, FT_LOAD_RENDER) == 0 ? copyBitmap(face->glyph) : GlyphBitmap{};
        bitmapBytes += cached->coverage.size();
    }
    return *cached;
}

// Between frames only: the glyphs placed for a frame point into `bitmaps`.
void BurnIn::Font::trimBitmaps()
{
    if (bitmapBytes <= bitmapBudget) return;
    bitmaps.assign(bitmaps.size(), std::nullopt);
    bitmapBytes = 0;
}

// The rendered height of "H", which the size is chosen for.
int BurnIn::Font::measuredCapHeight()
{
    if (FT_Load_Char(face.get(), 'H', FT_LOAD_DEFAULT) != 0) return 0;
    return static_cast<int>((face->glyph->metrics.horiBearingY + 32) >> 6);
}

void BurnIn::Font::sizeFor(int height)
{
    if (height == frameHeight) return;
    frameHeight = 0;  // until the size below is set
    const int wanted = std::clamp(height / capHeightDivisor, smallestCapHeight, largestCapHeight);
    // The em size from the outline's cap height; 0.73 em (DejaVu's) when the font has no "H".
    double capPerEm = 0.73;
    if (FT_Load_Char(face.get(), 'H', FT_LOAD_NO_SCALE) == 0 && face->glyph->metrics.horiBearingY > 0)
        capPerEm = double(face->glyph->metrics.horiBearingY) / face->units_per_EM;
    const auto pixelsPerEm = static_cast<FT_UInt>(std::lround(wanted / capPerEm));
    if (const FT_Error error = FT_Set_Pixel_Sizes(face.get(), 0, pixelsPerEm))
        throw std::runtime_error("burn-in: FreeType cannot size the font (error " + std::to_string(error) + ")");
    const int capHeight = std::max(measuredCapHeight(), 1);
    layout = {capHeight, std::max(2, int(std::lround(boxPaddingPerCap * capHeight))),
              int(std::lround(linePitchPerCap * capHeight)), int((-face->size->metrics.descender + 63) >> 6),
              int(std::lround(cornerMarginPerHeight * height))};
    advances.assign(std::size_t(face->num_glyphs), -1);
    bitmaps.assign(std::size_t(face->num_glyphs), std::nullopt);
    bitmapBytes = 0;
    frameHeight = height;
}

std::int64_t BurnIn::Font::lineAdvance(const GlyphLine& line)
{
    std::int64_t sum = 0;
    for (const FT_UInt index : line) sum += advance(index);
    return sum;
}

// The box: text lines one under the other with padding around, in the bottom-left corner.
Rect BurnIn::Font::box(const std::vector<GlyphLine>& lines, int height)
{
    std::int64_t widest = 0;
    for (const GlyphLine& line : lines) widest = std::max(widest, lineAdvance(line));
    const std::int64_t boxWidth = widest + 2 * layout.padding;
    const std::int64_t boxHeight = std::int64_t(2) * layout.padding + layout.capHeight +
                                   std::int64_t(lines.size() - 1) * layout.linePitch + layout.descent;
    const std::int64_t bottom = std::int64_t(height) - layout.margin;
    return {layout.margin, bottom - boxHeight, layout.margin + boxWidth, bottom};
}

// The glyphs of a line that show inside `clip`, from the pen on the baseline rightwards.
void BurnIn::Font::place(const GlyphLine& line, std::int64_t penX, std::int64_t baseline, const Rect& clip,
                         std::vector<PlacedGlyph>& placed)
{
    // A line more than two ems above or below the clip shows nothing: its glyphs are not rendered.
    const std::int64_t reach = 2 * std::int64_t(face->size->metrics.y_ppem);
    if (baseline + reach <= clip.y0 || baseline - reach >= clip.y1) return;
    for (const FT_UInt index : line) {
        if (penX >= clip.x1) return;  // the rest of a long line is clipped anyway
        const GlyphBitmap& shape = bitmap(index);
        const PlacedGlyph where{&shape, penX + shape.left, baseline - shape.top};
        if (!Rect{where.left, where.top, where.left + shape.width, where.top + shape.rows}.intersect(clip).empty())
            placed.push_back(where);
        penX += advance(index);
    }
}

BurnIn::BurnIn(const BurnInFont& font, std::size_t glyphCacheBytes) : font_(std::make_unique<Font>(font, glyphCacheBytes)) {}

BurnIn::~BurnIn() = default;

void BurnIn::draw(std::span<std::uint16_t> rgb, int width, int height, const std::vector<std::string>& lines)
{
    if (width <= 0 || height <= 0 || lines.empty()) return;
    if (rgb.size() / 3 / std::size_t(width) < std::size_t(height))
        throw std::invalid_argument("burn-in: " + std::to_string(rgb.size()) + " codes hold no " + std::to_string(width) +
                                    "x" + std::to_string(height) + " RGB frame");
    font_->sizeFor(height);
    font_->trimBitmaps();
    std::vector<GlyphLine> text;
    text.reserve(lines.size());
    for (const std::string& line : lines) text.push_back(font_->glyphLine(line));
    const Rect box = font_->box(text, height);
    const Rect visible = box.intersect(Rect{0, 0, width, height});
    if (visible.empty()) return;
    const Layout& layout = font_->layout;
    std::vector<PlacedGlyph> placed;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::int64_t baseline = box.y0 + layout.padding + layout.capHeight + std::int64_t(i) * layout.linePitch;
        font_->place(text[i], box.x0 + layout.padding, baseline, visible, placed);
    }
    RgbFrame(rgb, width).paint(visible, placed);
}

} // namespace ari
