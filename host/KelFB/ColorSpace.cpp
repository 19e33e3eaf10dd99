/*
 * Supplies the framework's names as shared strings: one macro stamps out a function per name, each
 * returning a reference to its own function-local static. C++ initialises such a static once even
 * when first calls race.
 */
#include "KelFB/ColorSpace.h"

namespace KelFB {

// Each name is built once, on first use, and lives until the library is unloaded.
#define KELFB_NAME(function, text)                \
    const std::string& ColorSpace::function()    \
    {                                             \
        static const std::string name = text;     \
        return name;                              \
    }

// The second argument is the string callers receive; it need not match the function name, as the
// slashed LogC entries show.
KELFB_NAME(ACES, "ACES")
KELFB_NAME(ArriLogC, "ArriLogC")
KELFB_NAME(ArriLogCFilm, "ArriLogCFilm")
KELFB_NAME(ArriSceneReferred, "ArriSceneReferred")
KELFB_NAME(ArriWideGamut, "ArriWideGamut")
KELFB_NAME(Linear, "Linear")
KELFB_NAME(None, "None")
KELFB_NAME(P3, "P3")
KELFB_NAME(Rec2020, "Rec2020")
KELFB_NAME(Rec709, "Rec709")

KELFB_NAME(LogCCutPoint, "LogC/CutPoint")
KELFB_NAME(LogCLinearCutPoint, "LogC/LinearCutPoint")
KELFB_NAME(LogCLinearOffset, "LogC/LinearOffset")
KELFB_NAME(LogCLinearSlope, "LogC/LinearSlope")
KELFB_NAME(LogCBlackOffset, "LogC/BlackOffset")
KELFB_NAME(LogCGraySignal, "LogC/GraySignal")
KELFB_NAME(LogCEncodingGain, "LogC/EncodingGain")
KELFB_NAME(LogCEncodingOffset, "LogC/EncodingOffset")
KELFB_NAME(LogCBlackSignal, "LogC/BlackSignal")

#undef KELFB_NAME

} // namespace KelFB
