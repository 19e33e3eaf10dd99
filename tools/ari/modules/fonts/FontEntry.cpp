// The module's entry points (movie/BurnInEntry.h): the burn-in's font choice and its text drawer,
// with their exceptions turned into text.
#include <span>

#include "BurnInText.h"
#include "base/ModuleBoundary.h"
#include "movie/BurnInEntry.h"

ARI_ENTRY int ariBurnInFont(const char* chosenFile, ari::BurnInFont* font, char* error, std::size_t errorSize)
{
    // The font is assigned only once burnInFont has returned, so a failed choice leaves the
    // caller's value as it was.
    return ari::errorsAsText(error, errorSize, [&] { *font = ari::burnInFont(chosenFile); });
}

ARI_ENTRY int ariBurnInOpen(const ari::BurnInFont* font, std::size_t glyphCacheBytes, void** text, char* error,
                            std::size_t errorSize)
{
    // The caller owns the drawer and hands it back to ariBurnInClose; if construction throws, the
    // handle is not written.
    return ari::errorsAsText(error, errorSize, [&] { *text = new ari::BurnInText(*font, glyphCacheBytes); });
}

ARI_ENTRY int ariBurnInDraw(void* text, std::uint16_t* rgb, std::size_t count, int width, int height,
                            const std::vector<std::string>* lines, char* error, std::size_t errorSize)
{
    return ari::errorsAsText(error, errorSize, [&] {
        // The count is in 16-bit codes, not pixels: 1920 x 1080 needs 6220800.
        static_cast<ari::BurnInText*>(text)->draw(std::span<std::uint16_t>(rgb, count), width, height, *lines);
    });
}

ARI_ENTRY void ariBurnInClose(void* text) { delete static_cast<ari::BurnInText*>(text); }
