#pragma once
// The "oiio:ColorSpace" name for a decoded frame: the colour space names that OpenColorIO's ACES
// configs (and OpenImageIO's built-in table) use for the decoder's output, so that colour
// conversions downstream pick the right transform. Outputs no config names get no tag.
#include <optional>
#include <string>

namespace arioiio {

// `decoderColorSpace` is the decoder's name of the colour space in force ("LogC_WideGamut", ...),
// `exposureIndex` the EI it encodes with.
std::optional<std::string> ocioColorSpaceName(const std::string& decoderColorSpace, int exposureIndex);

} // namespace arioiio
