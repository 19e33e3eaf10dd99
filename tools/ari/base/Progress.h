#pragma once
// Progress of a conversion: on a terminal (stderr) a bar with frames per second and the time
// left, redrawn in place; otherwise one "PROGRESS n/N" line on stdout per finished frame, for
// farm wrappers that parse the log. Quiet prints nothing. Safe to call from several threads.
#include <chrono>
#include <mutex>

namespace ari {

class Progress {
public:
    enum class Style { Quiet, Lines, Bar };
    // Bar when stderr is a terminal, else Lines; Quiet when `quiet`.
    static Style styleFor(bool quiet);

    Progress(Style style, int total);
    // One more frame finished (written, skipped or failed).
    void frameDone();
    // Ends the bar's line, so that what follows starts on a fresh one.
    void finish();
    // Runs `print` with the bar cleared, so that a message does not land inside it.
    template <class Print>
    void message(Print print)
    {
        const std::lock_guard lock(mutex_);
        clearBar();
        print();
        drawBar();
    }

private:
    void clearBar();
    void drawBar();

    Style style_;
    int total_;
    int done_ = 0;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
};

} // namespace ari
