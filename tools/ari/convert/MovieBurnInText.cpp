/*
 * Builds the texts that identify a frame, for the burn-in and for messages, from the request, the
 * task and what the picture itself carries.
 */
#include "convert/MovieBurnInText.h"

#include <filesystem>

#include "movie/MovieTimeCode.h"

namespace ari {

long shownFrame(const MovieRequest& request, const FrameTask& task) { return task.frame + request.frameOffset; }

std::string frameName(const MovieRequest& request, const FrameTask& task)
{
    return request.sequence ? "frame " + std::to_string(shownFrame(request, task)) : task.in;
}

std::string clipNameOf(const MovieRequest& request, const FrameTask& task, const MoviePicture& picture)
{
    if (!picture.clipName.empty()) return picture.clipName;
    std::string stem = std::filesystem::path(task.in).stem().string();
    // For a sequence, the trailing digits go first, then the separators before them:
    // "A001_0001234" has its last non-digit at 4 and its last character that is no separator at 3,
    // so "A001" stays. A stem of digits alone is kept whole.
    const std::size_t kept = stem.find_last_not_of("0123456789");
    if (request.sequence && kept != std::string::npos) stem.erase(stem.find_last_not_of("._-", kept) + 1);
    return stem;
}

std::vector<std::string> burnInLines(const MovieRun& run, const FrameTask& task, const MoviePicture& picture)
{
    const MovieRequest& request = run.request;
    std::vector<std::string> lines{clipNameOf(request, task, picture)};
    std::string second = picture.timeCode.empty() ? "--:--:--:--" : movieTimeCodeLabel(picture.timeCode, run.dropFrame);
    if (request.sequence) second += "  " + std::to_string(shownFrame(request, task));
    lines.push_back(second);
    return lines;
}

} // namespace ari
