#pragma once
// The colour tags of a decoded frame, one table for every host: the colour-space name we tag
// (OpenImageIO's "oiio:ColorSpace", the OpenImageIO plug-in's hint, our OpenColorIO config), the
// OpenEXR colorInteropID, the chromaticities where the image has primaries, and whether the
// encoding is log, scene-linear or video. Keyed by the decoder's colour-space name as the frame's
// attribute "ARRI-Decoder/ColorSpace" gives it, and the exposure index (the LogC3 curve depends
// on it).
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace KelFB {
class FrameBuffer;
}

namespace readerhost {

enum class ColorEncoding {
    Log,          // LogC3: a camera log curve over scene light
    SceneLinear,  // proportional to scene light
    Video,        // a display rendering (shoulder and video or display curve): never linear, never log
};

struct ColorTags {
    std::string name;
    // Empty where no published ID names exactly this encoding.
    std::string interopId;
    // Red, green, blue and white xy; none for camera-native, monochrome and film-matrix images.
    std::optional<std::array<float, 8>> chromaticities;
    ColorEncoding encoding;
    // The decoder delivers this space with 1.0 at sensor clip. The tags hold only for the image
    // multiplied by sceneExposureScale (mid grey at 0.18).
    bool clipScaled = false;
};

// Nothing for a name that is not one of the decoder's colour spaces.
std::optional<ColorTags> colorTags(std::string_view decoderColorSpace, int exposureIndex);

// The decoder's colour-space names, in the decoder's order (0 = Video_ITU709 ... 12 = Video_DCI_D65).
const std::vector<std::string>& decoderColorSpaceNames();

// The other way round: the decoder's space for a tagged name, and the EI its name carries (LogC3
// names only). Nothing for a name the table never gives.
struct TaggedColorSpace {
    std::string decoderColorSpace;
    std::optional<int> exposureIndex;
};
std::optional<TaggedColorSpace> colorSpaceTagged(std::string_view name);

// Decoder scale (1.0 at sensor clip) to scene exposure (mid grey 0.18): (white - black) / white *
// 0.18 * EI / 4, with black and white in stored code values.
double sceneExposureScale(double black, double white, int exposureIndex);

// The factor that brings this frame's pixels to the exposure its tags describe: the scale above
// for a clip-scaled space (black, white and EI from the frame's attributes), else 1.
double sceneExposureScale(const KelFB::FrameBuffer& frame);

} // namespace readerhost
