#pragma once
// The font `--burn-in` draws with: the file given (`--burn-in-font`), or the first monospaced one
// fontconfig finds, checked with FreeType.
#include <string>

namespace ari {

// A font file and the face in it (a collection holds several).
struct BurnInFont {
    std::string file;
    int faceIndex = 0;
};

// The font to burn in with: `chosenFile` when given, else the first of fontconfig's fonts, best
// match for "monospace:bold" first, that FreeType opens and scales and whose printable ASCII
// characters are all there and all of one width. Throws std::runtime_error that says why
// `chosenFile`, or each of fontconfig's best matches, will not do.
BurnInFont burnInFont(const std::string& chosenFile);

} // namespace ari
