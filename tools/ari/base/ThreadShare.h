#pragma once
// How ari shares the machine's threads between frames: the one place that asks how many
// hardware threads there are.
namespace ari {

// The machine's hardware threads, at least 1.
int hardwareThreads();

// A frame's threads: `threads` when it is set (above 0), else every hardware thread.
int threadShare(int threads);

// Each of `jobs` side-by-side jobs' even share: hardware threads / jobs, at least 1.
int threadsPerJob(int jobs);

// Frames converted (or outputs checked) at once when --jobs is not given: half the hardware
// threads, at most 16.
int defaultJobs();

} // namespace ari
