// The image probe and the frame decode. Not built yet: both refuse every file, so that nothing
// pretends to decode.
#include "IOari.h"
#include "KelFB/IOException.h"

namespace KelFB {

void IOari::getImageInfo(const std::string&, FBInfo&) const
{
    IOException error;
    error << "ARI: reading frames is not built yet";
    throw error;
}

void IOari::readImage(FrameBuffer&, const std::string&, const ReadRequest&) const
{
    IOException error;
    error << "ARI: reading frames is not built yet";
    throw error;
}

} // namespace KelFB
