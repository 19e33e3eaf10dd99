/*
 * Formats the closing line of a run from its counts and elapsed time; images and movies share the
 * same ending of duration, rate and worker count.
 */
#include "convert/RunSummary.h"

#include <cstdio>
#include <iostream>

#include "base/CountedNoun.h"

namespace ari {
namespace {

// "0.21 ms", "3.47 s": two decimals in the unit that keeps them meaningful.
std::string durationText(double seconds)
{
    // The unit is chosen before rounding: 0.00021 becomes "0.21 ms", 3.47 becomes "3.47 s".
    char text[48];
    if (seconds < 1)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
    else
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// "; 3.47 s, 6.9 frames/s (7 jobs)"
std::string figures(std::chrono::steady_clock::duration took, long frames, const std::string& workers)
{
    const double seconds = std::chrono::duration<double>(took).count();
    std::string text = "; " + durationText(seconds);
    // Keeps the division from a zero time; 24 frames in 3.47 s give "6.9".
    if (frames > 0 && seconds > 0) {
        char rate[48];
        std::snprintf(rate, sizeof rate, "%.1f", frames / seconds);
        text += std::string(", ") + rate + " frames/s";
    }
    return text + " (" + workers + ")";
}

} // namespace

void printImageSummary(const ImageRunCounts& counts, std::chrono::steady_clock::duration took, int jobs)
{
    // Cast to int so the subtraction is signed: 24 tasks with 10 written, 0 kept and 1 failed
    // leave 13 not run.
    const int notRun = static_cast<int>(counts.tasks) - counts.written - counts.kept - counts.failed;
    std::cout << "ari convert: " << counts.written << " written, " << counts.kept << " kept, " << counts.failed << " failed";
    if (notRun > 0) std::cout << ", " << notRun << " not run";
    if (counts.missing != 0) std::cout << ", " << counts.missing << " missing";
    // The rate counts written frames only, so a run that kept every file shows none.
    std::cout << figures(took, counts.written, counted(jobs, "job")) << std::endl;
}

void printMovieSummary(const std::string& output, long written, long held, bool kept, std::chrono::steady_clock::duration took,
                       int jobs)
{
    std::cout << "ari convert: " << output;
    if (kept)
        std::cout << " appeared meanwhile, kept";
    else
        std::cout << ": " << counted(written, "frame") << (held ? " (" + std::to_string(held) + " held)" : "");
    // Held frames are part of `written` and so of the rate, which is also shown when the movie was
    // not put in place, as its frames were still encoded.
    std::cout << figures(took, written, counted(jobs, "decode job")) << std::endl;
}

} // namespace ari
