#pragma once
// Whether a movie's time code counts drop frame. The header marks no drop frame, only the labels:
// at 29.97 and 59.94 fps the frames tell where two of them straddle a minute whose first labels
// drop frame skips (00:00:59:29 is followed by 00:01:00:02, not 00:01:00:00). The movie's time
// code track, its tag and the burn-in then all count the way the frames do.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frames/FrameTasks.h"

namespace ari {

// What a frame's header says of its time: its label "hh:mm:ss:ff" (empty: none) and frame rate.
struct FrameClock {
    std::string timeCode;
    double fps = 0;
};
// A frame's clock read from its header alone; nullopt when the file cannot be read.
using FrameClockReader = std::function<std::optional<FrameClock>(const std::string& path)>;

// True when the labels of `tasks` count drop frame. Reads the first frame with a label and, at
// 29.97 or 59.94, the first later one that the two counts label differently. Without such a frame
// (a movie inside one minute) or when its label fits neither count, the labels count as written:
// non-drop.
bool countsDropFrame(const std::vector<FrameTask>& tasks, const FrameClockReader& readClock);

// A frame's label as the movie shows it: "hh:mm:ss;ff" when the movie counts drop frame.
std::string movieTimeCodeLabel(const std::string& label, bool dropFrame);

} // namespace ari
