/*
 * Decides whether an input name is one file or a pattern, then lists the pattern's frames and
 * sorts the chunk's share into present and missing. The wanted list comes from the given text or
 * from the range found on disk; the chunk is cut from that list, and only its frames are compared
 * with the folder listing.
 */
#include "frames/SequenceFrames.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/UsageError.h"
#include "frames/FrameList.h"

namespace ari {

std::string SequenceFrames::fileName(long frame) const { return pattern ? pattern->fileName(frame) : std::string(); }

std::optional<FramePattern> sequencePattern(const std::string& name, bool framesGiven)
{
    struct stat status {};
    // A directory does not count as the single file, and a failed stat falls through to the
    // pattern parser.
    if (!framesGiven && ::stat(name.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return std::nullopt;
    return FramePattern::parse(name);
}

SequenceFrames findSequenceFrames(const std::string& input, const std::string& framesText, const ChunkRequest& chunk)
{
    return listSequenceFrames(sequencePattern(input, !framesText.empty()), input, framesText, chunk);
}

SequenceFrames listSequenceFrames(const std::optional<FramePattern>& pattern, const std::string& input,
                                  const std::string& framesText, const ChunkRequest& chunk)
{
    SequenceFrames result;
    result.pattern = pattern;
    if (!result.pattern) {
        if (!framesText.empty()) throw UsageError("--frames needs a frame pattern (#, @ or %0Nd) in '" + input + "'");
        return result;
    }
    // One listing of the folder answers for every frame: a sequence of many frames costs one
    // pass over the folder, not a look-up per frame.
    const std::vector<long> found = result.pattern->framesOnDisk();
    std::vector<long> wanted;
    if (!framesText.empty()) {
        wanted = parseFrameList(framesText);
    } else {
        // Returning before the chunk is chosen leaves the list empty for the caller to report,
        // instead of a complaint about a chunk past the end.
        if (found.empty()) return result;
        // The difference is one less than the count, hence >=: frames 1 to 10,000,000 differ by
        // 9,999,999 and still pass. Checking first avoids filling a huge list when two stray files
        // lie far apart.
        if (static_cast<std::size_t>(found.back() - found.front()) >= maxListedFrames)
            throw UsageError("'" + input + "' spans more than " + std::to_string(maxListedFrames) + " frames; give --frames");
        for (long frame = found.front(); frame <= found.back(); ++frame) wanted.push_back(frame);
    }
    result.chunk = chosenChunk(chunk, wanted.size());
    for (std::size_t i = result.chunk.begin; i < result.chunk.end; ++i) {
        const long frame = wanted[i];
        if (std::binary_search(found.begin(), found.end(), frame))
            result.frames.push_back(frame);
        else
            result.missing.push_back(frame);
    }
    // Moved only now, since the loop above still reads it.
    result.listed = std::move(wanted);
    return result;
}

} // namespace ari
