#pragma once
// Time code labels as counts of frames since midnight and back, for `ari make`'s running time
// code: non-drop at the nominal rate (24 for 23.976), or drop frame at 29.97 and 59.94, whose
// labels skip the first 2 (4 at 59.94) frame numbers of every minute not divisible by ten, so
// that the label keeps to the clock.
#include <cstdint>
#include <optional>
#include <string>

namespace ari {

struct TimeCodeRate {
    int nominalFps = 24;
    bool dropFrame = false;
};

// The rate a time code counts in at `fps` (0: 24); drop frame only when asked, and only at
// 29.97 and 59.94 (as the header holds them, whole thousandths). Throws UsageError otherwise.
TimeCodeRate timeCodeRate(double fps, bool dropFrame);

// "hh:mm:ss:ff", or "hh:mm:ss;ff" at a drop-frame rate, as a count of frames since midnight.
// Throws UsageError for a label out of range, or one that drop frame skips.
long timeCodeFrames(const std::string& text, const TimeCodeRate& rate);

// A count of frames since midnight as the header's BCD time code 0xHHMMSSFF (wrapping at 24 hours).
std::uint32_t bcdTimeCode(long frames, const TimeCodeRate& rate);

// A time code label ("hh:mm:ss:ff", or "hh:mm:ss;ff" at a drop-frame rate) moved by `frames` at
// `fps`, wrapping at 24 hours. Nothing when the label does not count at that rate (a frame
// number of 24 at 24 fps, drop frame at 25).
std::optional<std::string> shiftedTimeCode(const std::string& label, long frames, double fps);

} // namespace ari
