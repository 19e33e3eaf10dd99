#pragma once
// FreeType's library and face as owned handles, and a face opened only when the burn-in can draw
// with it. For the burn-in's font lookup and its glyph cache; FreeType stays inside this room.
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "movie/BurnInEntry.h"

namespace ari {

struct FreeTypeFree {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, FreeTypeFree>;
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FreeTypeFree>;  // destroy before its library

// Throws std::runtime_error when FreeType cannot be set up.
FreeTypeLibrary newFreeTypeLibrary();

// The face, or null with `fault` saying why it will not do: a font FreeType cannot open, or one
// that cannot be scaled to the frame's size, or that has no glyph 0 to draw the characters it
// lacks with.
FreeTypeFace openFace(FT_Library library, const BurnInFont& font, std::string& fault);

} // namespace ari
