#include "TiffXmp.h"

#include <tiffio.h>

#include <stdexcept>

namespace ari {

void addTiffXmp(const std::string& fileName, const std::string& packet)
{
    TIFF* tiff = TIFFOpen(fileName.c_str(), "r+");
    if (!tiff) throw std::runtime_error("cannot reopen the encoded TIFF to add its XMP");
    const bool set = TIFFSetField(tiff, TIFFTAG_XMLPACKET, static_cast<uint32_t>(packet.size()), packet.data()) == 1;
    // The directory grows: libtiff writes it anew at the end of the file and links it in.
    const bool rewritten = set && TIFFRewriteDirectory(tiff) == 1;
    TIFFClose(tiff);
    if (!rewritten) throw std::runtime_error("cannot add the XMP to the encoded TIFF");
}

} // namespace ari
