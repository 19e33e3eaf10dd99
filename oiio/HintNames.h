#pragma once
// The value names that the reader's three named settings accept, for the messages that list them
// when a hint names none of them (for the colour space also the names the plug-in tags). Whether a name is accepted is asked of the reader itself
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
// What a colour-space message lists: the reader's names, then every name the plug-in tags
// (readerhost's ColorTags; LogC3 ones at EI 800), all of them taken as hints.
std::vector<std::string> colorSpaceHintNames();
std::vector<std::string> downScaleModeNames(const KelFB::FrameBufferIO& reader);

} // namespace arioiio
