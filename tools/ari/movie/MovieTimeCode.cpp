#include "movie/MovieTimeCode.h"

#include <cmath>

#include "frames/TimeCodeCount.h"

namespace ari {
namespace {

// Headers read at most to decide: the first labelled frame, then frames where the counts part.
// Unreadable frames count too, so that a broken sequence costs a few reads, not one per frame.
constexpr int maxReads = 8;

bool dropFrameRate(double fps)
{
    const long thousandths = std::lround(fps * 1000);
    return thousandths == 29970 || thousandths == 59940;
}

std::string withSeparator(std::string label, char separator)
{
    if (label.size() > 8) label[8] = separator;
    return label;
}

} // namespace

std::string movieTimeCodeLabel(const std::string& label, bool dropFrame)
{
    return dropFrame ? withSeparator(label, ';') : label;
}

bool countsDropFrame(const std::vector<FrameTask>& tasks, const FrameClockReader& readClock)
{
    int reads = 0;
    std::size_t at = 0;
    std::optional<FrameClock> first;
    for (; at < tasks.size() && !first && reads < maxReads; ++at) {
        if (!tasks[at].present) continue;
        ++reads;
        first = readClock(tasks[at].in);
    }
    if (!first || first->timeCode.empty() || !dropFrameRate(first->fps)) return false;
    const long firstFrame = tasks[at - 1].frame;
    const std::string nonDrop = withSeparator(first->timeCode, ':'), drop = withSeparator(first->timeCode, ';');
    for (; at < tasks.size() && reads < maxReads; ++at) {
        if (!tasks[at].present) continue;
        const long apart = tasks[at].frame - firstFrame;
        const std::optional<std::string> countedNonDrop = shiftedTimeCode(nonDrop, apart, first->fps);
        const std::optional<std::string> countedDrop = shiftedTimeCode(drop, apart, first->fps);
        // A first label that drop frame skips is non-drop.
        if (!countedDrop || !countedNonDrop) return false;
        if (withSeparator(*countedDrop, ':') == *countedNonDrop) continue;
        ++reads;
        const std::optional<FrameClock> clock = readClock(tasks[at].in);
        if (!clock) continue;
        if (clock->timeCode == withSeparator(*countedDrop, ':')) return true;
        if (clock->timeCode == *countedNonDrop) return false;
    }
    return false;
}

} // namespace ari
