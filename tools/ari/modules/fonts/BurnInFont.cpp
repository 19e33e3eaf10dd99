#include "movie/BurnInEntry.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "FreeTypeFace.h"

namespace ari {
namespace {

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

} // namespace ari
