#pragma once
// Adds an XMP packet to a finished TIFF file: OpenImageIO 2.4's TIFF writer writes only the XMP
// it builds itself from the attributes it knows.
#include <string>

namespace ari {

// Rewrites the first directory of the TIFF at `fileName` with `packet` as its XMP tag. Throws
// std::runtime_error when libtiff cannot.
void addTiffXmp(const std::string& fileName, const std::string& packet);

} // namespace ari
