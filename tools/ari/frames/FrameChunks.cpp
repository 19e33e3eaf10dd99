/*
 * Turns the chunk options into half-open spans of positions in a frame list. parseChunk fills a
 * request, checkChunkRequest refuses combinations that make no sense, and chunkLayout and
 * chosenChunk then do the arithmetic through the same two helpers, so a single task's span agrees
 * with the full layout. The check has to come first, because the arithmetic relies on a chosen
 * index having a part count or a size beside it.
 */
#include "frames/FrameChunks.h"

#include <algorithm>

#include "base/CountedNoun.h"
#include "base/NumberText.h"
#include "base/UsageError.h"

namespace ari {
namespace {

long chunkNumber(const std::string& option, std::string_view text, const std::string& whole)
{
    const std::optional<long> value = numberFromText<long>(text);
    if (!value || *value < 1 || *value > maxChunkNumber)
        throw UsageError(option + " takes whole numbers from 1 to " + std::to_string(maxChunkNumber) + ", got '" +
                         whole + "'");
    return *value;
}

// Part i ends where part i+1 starts, so the parts neither overlap nor leave gaps. 10 frames in 3
// parts give base 3 and larger 1, hence the spans [0,4), [4,7) and [7,10).
FrameSpan nthPart(std::size_t frames, std::size_t parts, std::size_t index)
{
    const std::size_t base = frames / parts, larger = frames % parts;
    const auto start = [&](std::size_t i) { return i * base + std::min(i, larger); };
    return {start(index - 1), start(index)};
}

// Both ends are clamped to the list: with 10 frames and size 4, chunk 3 is [8,10).
FrameSpan nthOfSize(std::size_t frames, std::size_t size, std::size_t index)
{
    const std::size_t begin = std::min(frames, (index - 1) * size);
    return {begin, std::min(frames, begin + size)};
}

} // namespace

void parseChunk(const std::string& option, const std::string& text, ChunkRequest& request)
{
    const std::size_t slash = text.find('/');
    // Without a slash, substr's count is npos and the whole text is the index. request.size is
    // left alone, so a chunk size already stored there survives.
    request.index = chunkNumber(option, std::string_view(text).substr(0, slash), text);
    request.parts = slash == std::string::npos ? 0 : chunkNumber(option, std::string_view(text).substr(slash + 1), text);
    if (request.parts != 0 && request.index > request.parts)
        throw UsageError(option + " " + text + ": chunk " + std::to_string(request.index) + " of " +
                         std::to_string(request.parts) + " does not exist");
}

void checkChunkRequest(const ChunkRequest& request, bool wholeLayout)
{
    if (request.parts != 0 && request.size != 0) throw UsageError("--chunk I/N and --chunk-size K exclude each other");
    if (request.index != 0 && request.parts == 0 && request.size == 0)
        throw UsageError("--chunk I needs /N (--chunk I/N) or --chunk-size K");
    if (request.size != 0 && request.index == 0 && !wholeLayout) throw UsageError("--chunk-size K needs --chunk I");
}

std::vector<FrameSpan> chunkLayout(const ChunkRequest& request, std::size_t frames)
{
    std::vector<FrameSpan> chunks;
    if (request.bySize()) {
        const auto size = static_cast<std::size_t>(request.size);
        for (std::size_t i = 1; (i - 1) * size < frames; ++i) chunks.push_back(nthOfSize(frames, size, i));
    } else if (request.parts != 0) {
        for (long i = 1; i <= request.parts; ++i)
            chunks.push_back(nthPart(frames, static_cast<std::size_t>(request.parts), static_cast<std::size_t>(i)));
    } else {
        chunks.push_back({0, frames});
    }
    return chunks;
}

FrameSpan chosenChunk(const ChunkRequest& request, std::size_t frames)
{
    // Past this line an index is set; without a size, parts must be nonzero or nthPart would
    // divide by zero.
    if (request.index == 0) return {0, frames};
    const auto index = static_cast<std::size_t>(request.index);
    if (!request.bySize()) return nthPart(frames, static_cast<std::size_t>(request.parts), index);
    const auto size = static_cast<std::size_t>(request.size);
    if ((index - 1) * size >= frames) {
        // Rounded up to count the short last chunk: 10 frames of size 4 give (10 + 3) / 4 = 3.
        const std::size_t last = (frames + size - 1) / size;
        throw UsageError("--chunk " + std::to_string(index) + " is past the last chunk: " +
                         counted(static_cast<long long>(frames), "frame") + " make " +
                         counted(static_cast<long long>(last), "chunk") + " of " + std::to_string(size));
    }
    return nthOfSize(frames, size, index);
}

} // namespace ari
