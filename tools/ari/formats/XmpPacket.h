#pragma once
// An XMP packet of the facts TIFF and JPEG have no tag of their own for: the colour space, the
// time code, the frame rate, and (TIFF) the ISO, which OpenImageIO 2.4's TIFF writer drops.
// OpenImageIO reads XMP properties back under their qualified names, so "oiio:ColorSpace" and
// "smpte:TimeCode" come back as the attributes of those names; "exifEX:PhotographicSensitivity"
// comes back as Exif:ISOSpeedRatings.
#include <string>
#include <vector>

namespace ari {

struct XmpProperty {
    std::string name;   // qualified, with one of the prefixes oiio, smpte, xmpDM, exifEX
    std::string value;  // plain text; escaped here
};

// Empty for no properties.
std::string xmpPacket(const std::vector<XmpProperty>& properties);

} // namespace ari
