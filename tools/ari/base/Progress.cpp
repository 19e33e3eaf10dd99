/*
 * Counts finished frames and shows them as a redrawn bar on stderr or as lines on stdout. The
 * mutex guards both the count and the output, so lines come out in counting order. clearBar() and
 * drawBar() take no lock themselves; their callers already hold it.
 */
#include "base/Progress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace ari {

Progress::Style Progress::styleFor(bool quiet)
{
    if (quiet) return Style::Quiet;
    return isatty(STDERR_FILENO) ? Style::Bar : Style::Lines;
}

Progress::Progress(Style style, int total) : style_(style), total_(total) {}

void Progress::frameDone()
{
    const std::lock_guard lock(mutex_);
    ++done_;
    if (style_ == Style::Lines) std::cout << "PROGRESS " << done_ << "/" << total_ << std::endl;
    drawBar();
}

void Progress::finish()
{
    const std::lock_guard lock(mutex_);
    // Same condition as drawBar(), so no blank line appears when no bar was drawn.
    if (style_ == Style::Bar && total_ > 0) std::fputs("\n", stderr);
}

void Progress::clearBar()
{
    // Returns to column one and erases to the end of the line.
    if (style_ == Style::Bar) std::fputs("\r\033[K", stderr);
}

void Progress::drawBar()
{
    if (style_ != Style::Bar || total_ <= 0) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const double fps = seconds > 0 ? done_ / seconds : 0;
    const int width = 30;
    // Rounds down: 7 of 20 frames fill 7 * 30 / 20 = 10 cells. done_ must not exceed total_, or
    // the count of dashes below turns negative.
    const int filled = done_ * width / total_;
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(width - filled), '-');
    char line[160];
    // Before the first finished frame the rate is 0, and dividing by it would give no usable time.
    if (fps > 0) {
        // Rounded to the nearest second: 100 frames left at 1.5 fps is 67 s, shown as 1:07.
        const long left = static_cast<long>((total_ - done_) / fps + 0.5);
        std::snprintf(line, sizeof line, "\r[%s] %d/%d  %.1f fps  %ld:%02ld left", bar.c_str(), done_, total_, fps,
                      left / 60, left % 60);
    } else {
        std::snprintf(line, sizeof line, "\r[%s] %d/%d", bar.c_str(), done_, total_);
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

} // namespace ari
