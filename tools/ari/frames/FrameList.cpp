#include "frames/FrameList.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <numeric>

#include "base/UsageError.h"

namespace ari {
namespace {

long frameNumber(std::string_view text, const std::string& whole)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (text.empty() || (result.ec != std::errc() && result.ec != std::errc::result_out_of_range) || result.ptr != end)
        throw UsageError("--frames: '" + whole + "' is not a frame list (e.g. 1001-1100x2,1200)");
    if (result.ec == std::errc::result_out_of_range || value < minFrameNumber || value > maxFrameNumber)
        throw UsageError("--frames: '" + std::string(text) + "' in '" + whole + "' is outside the frame numbers " +
                         std::to_string(minFrameNumber) + " to " + std::to_string(maxFrameNumber));
    return value;
}

// Drops repeats, keeping each frame where it was first named: one sort of the positions, so that
// ten million frames cost a second, not a hash set of them.
void dropRepeats(std::vector<long>& frames)
{
    std::vector<std::uint32_t> order(frames.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return frames[a] < frames[b]; });
    std::vector<bool> repeat(frames.size(), false);
    for (std::size_t i = 1; i < order.size(); ++i)
        if (frames[order[i]] == frames[order[i - 1]]) repeat[order[i]] = true;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (!repeat[i]) frames[kept++] = frames[i];
    frames.resize(kept);
}

} // namespace

std::vector<long> parseFrameList(const std::string& text)
{
    std::vector<long> frames;
    std::size_t start = 0;
    bool sorted = true;  // runs in increasing order need no search for repeats
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string_view item = std::string_view(text).substr(start, comma - start);
        long first = 0, last = 0, step = 1;
        // The range dash is the first '-' after the first character, so "-5" is frame -5.
        const std::size_t dash = item.find('-', 1);
        if (dash == std::string_view::npos) {
            first = last = frameNumber(item, text);
        } else {
            first = frameNumber(item.substr(0, dash), text);
            std::string_view rest = item.substr(dash + 1);
            if (const std::size_t by = rest.find_first_of("x:"); by != std::string_view::npos) {
                step = frameNumber(rest.substr(by + 1), text);
                rest = rest.substr(0, by);
            }
            last = frameNumber(rest, text);
        }
        if (step < 1) throw UsageError("--frames: the step must be at least 1 in '" + text + "'");
        if (last < first) throw UsageError("--frames: the range runs backwards in '" + text + "'");
        // Frame numbers fit in 32 bits, so nothing here overflows a long; the count is known
        // before a frame is listed.
        if ((last - first) / step + 1 > static_cast<long>(maxListedFrames - frames.size()))
            throw UsageError("--frames: more than " + std::to_string(maxListedFrames) + " frames");
        if (!frames.empty() && first <= frames.back()) sorted = false;
        for (long frame = first;; frame += step) {
            frames.push_back(frame);
            if (last - frame < step) break;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    if (!sorted) dropRepeats(frames);
    return frames;
}

std::string frameRunsText(const std::vector<long>& frames)
{
    std::string text;
    for (std::size_t i = 0; i < frames.size();) {
        std::size_t j = i;
        while (j + 1 < frames.size() && frames[j + 1] == frames[j] + 1) ++j;
        if (!text.empty()) text += ", ";
        text += std::to_string(frames[i]);
        if (j > i) text += "-" + std::to_string(frames[j]);
        i = j + 1;
    }
    return text;
}

} // namespace ari
