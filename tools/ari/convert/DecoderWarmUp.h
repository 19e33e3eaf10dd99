#pragma once
// The decoder's worker threads, started while ari loads the reader and reads the first file: the
// decoder and ari share one oneTBB, whose workers, once made, serve every arena of the process,
// so a one-frame conversion starts decoding on threads that exist.
#include <thread>

namespace ari {

class DecoderWarmUp {
public:
    // Sets oneTBB up and asks it for `threads` workers on a thread of its own; 1 or less does
    // nothing. Only the first warm-up of a process starts workers.
    explicit DecoderWarmUp(int threads);
    // Waits for the set-up (a few milliseconds at most); the workers stay.
    ~DecoderWarmUp();
    DecoderWarmUp(const DecoderWarmUp&) = delete;
    DecoderWarmUp& operator=(const DecoderWarmUp&) = delete;

private:
    std::thread setUp_;
};

} // namespace ari
