#pragma once
// The OpenColorIO config shipped with ari (share/ari/config.ocio) and the display and view the
// review renders through.
#include <string>

namespace ari {

inline constexpr const char* reviewDisplay = "Rec.1886 Rec.709 - Display";
inline constexpr const char* reviewView = "ACES 1.0 - SDR Video";

// $ARI_OCIO_CONFIG when set and not empty, else the shipped config at ../share/ari from this
// program's folder, in the build tree and in an install alike. Not $OCIO:
// the review needs the colour-space names ari tags, which a studio's config may not hold.
std::string shippedConfigPath();

} // namespace ari
