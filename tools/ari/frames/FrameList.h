#pragma once
// `--frames`: "1001", "1001-1100", "1001-1100x2" or "1001-1100:2" (every second frame), and
// comma-separated lists of these. Frames keep the order given; a frame named twice runs once.
#include <cstddef>
#include <string>
#include <vector>

namespace ari {

// Throws UsageError for a malformed list, a frame number outside minFrameNumber..maxFrameNumber,
// a step below 1, a range that runs backwards, or more than maxListedFrames frames in all (found
// before any frame is listed).
std::vector<long> parseFrameList(const std::string& text);

constexpr std::size_t maxListedFrames = 10'000'000;
// Frame numbers fit in 32 bits on every farm and in every file format's frame counter.
constexpr long minFrameNumber = -2'147'483'647 - 1;
constexpr long maxFrameNumber = 2'147'483'647;

// "1001-1003, 1007, 1010-1011": consecutive runs folded, for messages about many frames.
std::string frameRunsText(const std::vector<long>& frames);

} // namespace ari
