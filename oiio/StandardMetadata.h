#pragma once
// The reader's header attributes under the names every OpenImageIO program and file writer knows:
// camera, lens, exposure, time code and frame rate. Fields the file does not set give no name.
#include <optional>
#include <string>
#include <utility>

#include <OpenImageIO/imageio.h>

namespace KelFB {
class FrameBuffer;
}

namespace arioiio {

// The text of a header string attribute: fixed-size fields end at their first NUL.
std::string attributeText(const KelFB::FrameBuffer& attributes, const std::string& name);

void addStandardMetadata(OIIO::ImageSpec& imageSpec, const KelFB::FrameBuffer& attributes);

// "hh:mm:ss:ff" as the SMPTE 12M time word OpenImageIO's "smpte:TimeCode" holds (BCD, hours in
// the top byte, no flags); nothing when the text is not such a time code.
std::optional<unsigned> smpteTimeWord(const std::string& text);

// A frame rate as the rational "FramesPerSecond" holds: NTSC rates as n*1000/1001.
std::pair<int, int> frameRateRational(float framesPerSecond);

} // namespace arioiio
