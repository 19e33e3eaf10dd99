/*
 * Turns the text of --frames into frame numbers, and sums up such a list again as runs.
 * parseFrameList splits at commas, has frameNumber read each number, and throws UsageError at the
 * first bad item. The result keeps the order of the text, holds no frame twice and has at least
 * one entry.
 */
#include "FrameList.h"

#include <charconv>
#include <unordered_set>

#include "UsageError.h"

namespace ari {
namespace {

long frameNumber(std::string_view text, const std::string& whole)
{
    long value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so a pointer short of the end means
    // trailing text, as in "12a".
    if (text.empty() || result.ec != std::errc() || result.ptr != end)
        throw UsageError("--frames: '" + whole + "' is not a frame list (e.g. 1001-1100x2,1200)");
    return value;
}

} // namespace

std::vector<long> parseFrameList(const std::string& text)
{
    std::vector<long> frames;
    std::unordered_set<long> seen;
    std::size_t start = 0;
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
        // Counted before repeats are dropped and before anything is stored: 1-10x3 counts (10 - 1)
        // / 3 + 1 = 4 frames.
        if ((last - first) / step + 1 > static_cast<long>(maxListedFrames - frames.size()))
            throw UsageError("--frames: more than " + std::to_string(maxListedFrames) + " frames");
        for (long frame = first;; frame += step) {
            if (seen.insert(frame).second) frames.push_back(frame);
            // Tested before the step is added, so frame never passes last: 1001-1100x2 ends at
            // 1099, as 1100 - 1099 is below 2.
            if (last - frame < step) break;
        }
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return frames;
}

// Only neighbours that go up by one form a run: 1, 2, 3, 5 gives "1-3, 5", while 1, 3, 5 stay
// single.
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
