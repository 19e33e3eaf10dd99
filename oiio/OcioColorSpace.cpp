#include "OcioColorSpace.h"

namespace arioiio {

std::optional<std::string> ocioColorSpaceName(const std::string& decoderColorSpace, int exposureIndex)
{
    // The LogC3 curve depends on the EI; the configs spell the EI into the name.
    if (decoderColorSpace == "LogC_WideGamut") return "ARRI LogC3 (EI" + std::to_string(exposureIndex) + ")";
    if (decoderColorSpace == "SceneLinear_Aces") return "ACES2065-1";
    // Not the linear wide-gamut outputs: they are scaled to 1.0 at sensor clip, not to scene
    // exposure, and a config would take them for scene values five stops too dark.
    if (decoderColorSpace == "Video_ITU709") return "Rec709";
    return std::nullopt;
}

} // namespace arioiio
