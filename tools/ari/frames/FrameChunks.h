#pragma once
// --chunk I/N, --chunk-size K --chunk I: one farm task's contiguous share of a sequence's frame
// list (the --frames list, or every frame from the first to the last on disk). Chunks are
// numbered from 1, as farm task indices usually are. The N parts of n frames differ in size by
// at most one, the larger first: part i starts at (i-1)*floor(n/N) + min(i-1, n mod N). Chunks of
// size K are frames [(I-1)K, IK) of the list, the last one shorter.
#include <cstddef>
#include <string>
#include <vector>

namespace ari {

struct ChunkRequest {
    long index = 0;  // --chunk I; 0: not given
    long parts = 0;  // --chunk I/N: N; 0: not given
    long size = 0;   // --chunk-size K; 0: not given
    bool given() const { return index != 0 || parts != 0 || size != 0; }
    bool bySize() const { return size != 0; }
};

// Positions [begin, end) in the frame list.
struct FrameSpan {
    std::size_t begin = 0, end = 0;
    std::size_t count() const { return end - begin; }
};

constexpr long maxChunkNumber = 10'000'000;

// --chunk's value, "I" or "I/N". Throws UsageError for anything else, I or N outside 1 to
// maxChunkNumber, or I > N.
void parseChunk(const std::string& option, const std::string& text, ChunkRequest& request);

// The options together: --chunk-size K needs --chunk I (unless `wholeLayout`, for --list-chunks
// and --verify), --chunk I needs /N or --chunk-size, and not both. Throws UsageError.
void checkChunkRequest(const ChunkRequest& request, bool wholeLayout);

// Every chunk of the layout over a list of `frames` (N parts, some empty when N > frames; or
// as many chunks of K as it takes).
std::vector<FrameSpan> chunkLayout(const ChunkRequest& request, std::size_t frames);

// The chunk --chunk picks; the whole list when no chunk was asked for. Throws UsageError when
// chunk I of size K starts past the list's end.
FrameSpan chosenChunk(const ChunkRequest& request, std::size_t frames);

} // namespace ari
