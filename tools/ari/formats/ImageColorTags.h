#pragma once
// What a TIFF, DPX, PNG or JPEG says about its colour space, from readerhost's ColorTags: the
// name every format carries (oiio:ColorSpace) and DPX's transfer and colorimetric codes. No
// claim is made that is not true of the pixels as written: OpenImageIO takes a TIFF, PNG or
// JPEG without a colour statement for sRGB, so each of them carries the name.
#include <optional>
#include <string>

#include "picture/PictureOptions.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// For a review output, the shipped config's display ("Rec.1886 Rec.709 - Display") after the ACES
// look, "Rec709" (OpenImageIO's name of the BT.709 code) after the technical one; else the table's
// name, or "Linear" for a clip-scaled linear space, whose name holds only at another exposure;
// nothing for a space the table does not know.
std::optional<std::string> imageColorSpaceName(const KelFB::FrameBuffer& fb, bool review, ReviewLook look);

// DPX's codes by OpenImageIO's names. "Logarithmic" is never written: OpenImageIO reads it as
// Cineon printing density ("KodakLog"), which LogC3 is not; LogC3 is "User defined" and named
// in the element description. `gamma`: the display gamma for the television header, which
// OpenImageIO reads back as "Gamma<g>" when the transfer is user-defined.
struct DpxColorCodes {
    std::string transfer;
    std::string colorimetric;
    std::optional<float> gamma;
};
DpxColorCodes dpxColorCodes(const KelFB::FrameBuffer& fb, bool review);

} // namespace ari
