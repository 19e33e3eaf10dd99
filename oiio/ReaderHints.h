#pragma once
// The open-config hints "ari:NAME" (oiiotool --iconfig, ImageInput::open with a config
// ImageSpec) set the reader's named settings of the same NAME. A value the reader would ignore in
// silence is refused here instead, with a message that says what is allowed.
#include <optional>
#include <stdexcept>
#include <string>

#include <OpenImageIO/imageio.h>

namespace KelFB {
class FrameBuffer;
class FrameBufferIO;
} // namespace KelFB

namespace arioiio {

// A hint that cannot be applied; the message is meant for the user.
class HintError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The hints whose effect only the probe can show, as the reader reads them back.
struct HintsToConfirm {
    std::optional<std::string> downScaleMode;
    std::optional<int> sharpness;
    std::optional<int> iso;
};

// Sets every "ari:" hint of `config` on the reader. Throws HintError for an unknown hint name, a
// value of the wrong kind or outside its range, or a value name the reader does not take.
HintsToConfirm applyHints(KelFB::FrameBufferIO& reader, const OIIO::ImageSpec& config);

// Throws HintError when the decoder attributes of the probe show that a hint did not take effect
// (a down-scale mode made for another sensor width, for example).
void confirmHints(const HintsToConfirm& hints, const KelFB::FrameBuffer& probeAttributes);

} // namespace arioiio
