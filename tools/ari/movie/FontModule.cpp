// Loads ari_fonts.so (beside this program, or $ARI_FONTS_MODULE) on the first burn-in and forwards
// burnInFont and BurnIn to it, so that a run without one never loads FreeType and fontconfig.
#include <stdexcept>
#include <string>

#include "base/ProgramModule.h"
#include "movie/BurnInEntry.h"

namespace ari {
namespace {

struct FontFunctions {
    BurnInFontFunction font = nullptr;
    BurnInOpenFunction open = nullptr;
    BurnInDrawFunction draw = nullptr;
    BurnInCloseFunction close = nullptr;
};

FontFunctions loadFonts()
{
    FontFunctions module;
    module.font = moduleFunctionAs<BurnInFontFunction>(fontsModule, burnInFontSymbol);
    module.open = moduleFunctionAs<BurnInOpenFunction>(fontsModule, burnInOpenSymbol);
    module.draw = moduleFunctionAs<BurnInDrawFunction>(fontsModule, burnInDrawSymbol);
    module.close = moduleFunctionAs<BurnInCloseFunction>(fontsModule, burnInCloseSymbol);
    return module;  // stays loaded for the life of the process
}

const FontFunctions& fonts()
{
    static const LoadedModule<FontFunctions> module(loadFonts);
    return module.functions();
}

} // namespace

BurnInFont burnInFont(const std::string& chosenFile)
{
    BurnInFont font;
    callModule([&](char* error, std::size_t errorSize) { return fonts().font(chosenFile.c_str(), &font, error, errorSize); });
    return font;
}

BurnIn::BurnIn(const BurnInFont& font, std::size_t glyphCacheBytes)
{
    callModule([&](char* error, std::size_t errorSize) { return fonts().open(&font, glyphCacheBytes, &text_, error, errorSize); });
}

BurnIn::~BurnIn()
{
    if (text_) fonts().close(text_);
}

void BurnIn::draw(std::span<std::uint16_t> rgb, int width, int height, const std::vector<std::string>& lines)
{
    if (width <= 0 || height <= 0 || lines.empty()) return;
    if (rgb.size() / 3 / std::size_t(width) < std::size_t(height))
        throw std::invalid_argument("burn-in: " + std::to_string(rgb.size()) + " codes hold no " + std::to_string(width) +
                                    "x" + std::to_string(height) + " RGB frame");
    callModule([&](char* error, std::size_t errorSize) {
        return fonts().draw(text_, rgb.data(), rgb.size(), width, height, &lines, error, errorSize);
    });
}

} // namespace ari
