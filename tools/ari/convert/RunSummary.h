#pragma once
// The last line a conversion prints on stdout, in one format for images and movies:
//   ari convert: 24 written, 0 kept, 0 failed; 3.47 s, 6.9 frames/s (7 jobs)
//   ari convert: take.mov: 24 frames (1 held); 812.40 ms, 29.5 frames/s (3 decode jobs)
// The time with two decimals, in ms below a second, else in s; the rate with one decimal, left
// out when no frame was written.
#include <chrono>
#include <cstddef>
#include <string>

namespace ari {

struct ImageRunCounts {
    int written = 0, kept = 0, failed = 0;
    std::size_t tasks = 0;    // frames the run set out to convert
    std::size_t missing = 0;  // frames named but not on disk
};

void printImageSummary(const ImageRunCounts& counts, std::chrono::steady_clock::duration took, int jobs);

// `kept`: the movie appeared at OUT meanwhile and was kept (--no-clobber).
void printMovieSummary(const std::string& output, long written, long held, bool kept, std::chrono::steady_clock::duration took,
                       int jobs);

} // namespace ari
