#pragma once
// The name lists a reader publishes as read-only string settings ("downScaleModeNames",
// "debayerNames", "colorspaceNames"): its names in number order, joined by ", ".
#include <string>
#include <vector>

namespace KelFB {
class FrameBufferIO;
}

namespace readerhost {

// The names of `listSetting`, split; empty for a reader that does not publish it.
std::vector<std::string> publishedNames(const KelFB::FrameBufferIO& reader, const std::string& listSetting);

} // namespace readerhost
