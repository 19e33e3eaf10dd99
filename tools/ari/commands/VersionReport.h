#pragma once
#include <string>

namespace ari {

// `ari --version`: ari's own version, the decoder's, whether the decoder's AVX2 kernels run on
// this CPU, OpenImageIO's (asked of ari_oiio.so, which is loaded for it), where the
// OpenImageIO plug-in is and whether OpenImageIO programs find it, and OpenEXR's.
std::string versionReport();

} // namespace ari
