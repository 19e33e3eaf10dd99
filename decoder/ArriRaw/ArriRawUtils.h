#pragma once
// Names of the decoder's mode numbers.
#include "ArriRaw/Enums.h"
#include "ArriRaw/Export.h"

namespace ArriRaw {

class ARRIRAW_API ArriRawUtils {
public:
    // NUL-terminated static texts; "UNKNOWN" for a number without a name.
    static const char* getDownscaleModeAsText(DownscaleMode mode) noexcept;
    static const char* getDeBayeringModeAsText(DeBayeringMode mode) noexcept;
    static const char* getColorSpaceAsText(ColorSpace space) noexcept;
};

} // namespace ArriRaw
