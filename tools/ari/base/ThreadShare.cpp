#include "base/ThreadShare.h"

#include <algorithm>
#include <thread>

namespace ari {

int hardwareThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

int threadShare(int threads) { return threads > 0 ? threads : hardwareThreads(); }

int threadsPerJob(int jobs) { return std::max(1, hardwareThreads() / std::max(1, jobs)); }

// One job compresses on all its threads and decodes its next frame meanwhile, but the decoder's
// and OpenEXR's serial parts still leave cores idle: on 15 threads, 24 frames of 2880x1620 to
// EXR zip ran at 8.2 frames/s with one job, 12.8 with 3 x 5 threads, 13.9 with 7 x 2 (the
// default) and 12.5 with 15 x 1 (a shared machine; peak memory 0.24, 0.41, 0.63 and 0.87 GB).
int defaultJobs() { return std::clamp(hardwareThreads() / 2, 1, 16); }

} // namespace ari
