#pragma once
// The value names that the reader's three named settings accept, for the messages that list them
// when a hint names none of them. Whether a name is accepted is asked of the reader itself
// (ReaderHints.cpp). The 109 down-scale names are the reader's own, read from its string setting
// "downScaleModeNames" (in mode order), so that no second copy can drift from the decoder's.
#include <string>
#include <vector>

namespace KelFB {
class FrameBufferIO;
}

namespace arioiio {

const std::vector<std::string>& debayerNames();
const std::vector<std::string>& colorSpaceNames();
std::vector<std::string> downScaleModeNames(const KelFB::FrameBufferIO& reader);

} // namespace arioiio
