/*
 * Turns an input name into frame numbers sorted by whether their files exist. The candidates are
 * the --frames list or, without one, the whole span from the first to the last number on disk, so
 * gaps in the span end up in `missing`. A name without a pattern returns with both lists empty.
 */
#include "SequenceFrames.h"

#include <filesystem>
#include <system_error>

#include "FrameList.h"
#include "UsageError.h"

namespace ari {

std::string SequenceFrames::fileName(long frame) const { return pattern ? pattern->fileName(frame) : std::string(); }

SequenceFrames findSequenceFrames(const std::string& input, const std::string& framesText)
{
    SequenceFrames result;
    result.pattern = FramePattern::parse(input);
    if (!result.pattern) {
        if (!framesText.empty()) throw UsageError("--frames needs a frame pattern (#, @ or %0Nd) in '" + input + "'");
        return result;
    }
    std::vector<long> wanted;
    if (!framesText.empty()) {
        wanted = parseFrameList(framesText);
    } else {
        const std::vector<long> found = result.pattern->framesOnDisk();
        if (found.empty()) return result;
        // The span is bounded before it is filled in; frames 1 to 10 differ by 9 but make 10
        // numbers, hence >=.
        if (static_cast<std::size_t>(found.back() - found.front()) >= maxListedFrames)
            throw UsageError("'" + input + "' spans more than " + std::to_string(maxListedFrames) + " frames; give --frames");
        for (long frame = found.front(); frame <= found.back(); ++frame) wanted.push_back(frame);
    }
    for (const long frame : wanted) {
        std::error_code error;
        // With the error_code overload, a path that cannot be examined counts as missing instead
        // of throwing.
        if (std::filesystem::exists(result.pattern->fileName(frame), error))
            result.frames.push_back(frame);
        else
            result.missing.push_back(frame);
    }
    return result;
}

} // namespace ari
