/*
 * Turns FreeType's raw handles into owning ones and screens a face before handing it out,
 * reporting library failure by exception but an unusable font through text, so that a caller can
 * try the next one.
 */
#include "FreeTypeFace.h"

#include <stdexcept>

namespace ari {

FreeTypeLibrary newFreeTypeLibrary()
{
    FT_Library library = nullptr;
    if (const FT_Error error = FT_Init_FreeType(&library))
        throw std::runtime_error("burn-in: FreeType could not be set up (error " + std::to_string(error) + ")");
    return FreeTypeLibrary(library);
}

FreeTypeFace openFace(FT_Library library, const BurnInFont& font, std::string& fault)
{
    FT_Face opened = nullptr;
    if (const FT_Error error = FT_New_Face(library, font.file.c_str(), font.faceIndex, &opened)) {
        fault = "FreeType cannot open the font " + font.file + " (error " + std::to_string(error) + ")";
        return nullptr;
    }
    // Owned from here on, so a face refused below is closed on return.
    FreeTypeFace face(opened);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        fault = "the font " + font.file + " is not scalable";
    else if (face->num_glyphs <= 0)
        fault = "the font " + font.file + " has no glyphs";
    return fault.empty() ? std::move(face) : nullptr;
}

} // namespace ari
