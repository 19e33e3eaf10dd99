#pragma once
// The entry points of ari_fonts.so (modules/fonts/), the module that links FreeType and
// fontconfig, which FontModule.cpp looks up by these names and forwards burnInFont and BurnIn to.
// Each returns 0, or 1 with the reason in `error` (errorsAsText).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "movie/BurnIn.h"
#include "movie/BurnInFont.h"

namespace ari {

using BurnInFontFunction = int (*)(const char* chosenFile, BurnInFont* font, char* error, std::size_t errorSize);
// Opens the font and sets *text to the text drawer.
using BurnInOpenFunction = int (*)(const BurnInFont* font, std::size_t glyphCacheBytes, void** text, char* error,
                                   std::size_t errorSize);
// Draws `lines` into `count` codes, width * height * 3 of them.
using BurnInDrawFunction = int (*)(void* text, std::uint16_t* rgb, std::size_t count, int width, int height,
                                   const std::vector<std::string>* lines, char* error, std::size_t errorSize);
// Frees the drawer; never fails.
using BurnInCloseFunction = void (*)(void* text);

inline constexpr const char* burnInFontSymbol = "ariBurnInFont";
inline constexpr const char* burnInOpenSymbol = "ariBurnInOpen";
inline constexpr const char* burnInDrawSymbol = "ariBurnInDraw";
inline constexpr const char* burnInCloseSymbol = "ariBurnInClose";

} // namespace ari
