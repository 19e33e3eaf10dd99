#include "convert/DecoderWarmUp.h"

#include <chrono>
#include <mutex>
#include <system_error>

#include <tbb/task_arena.h>

namespace ari {
namespace {

void startWorkers(int threads)
{
    static std::once_flag started;
    std::call_once(started, [threads] {
        // Kept for the process (never destroyed), so that oneTBB keeps its workers.
        static auto* arena = new tbb::task_arena(threads);
        // One short task per thread: each keeps a worker busy long enough that oneTBB makes the
        // next one rather than handing the remaining tasks to the workers it has.
        for (int i = 0; i < threads; ++i)
            arena->enqueue([] { std::this_thread::sleep_for(std::chrono::microseconds(200)); });
    });
}

} // namespace

DecoderWarmUp::DecoderWarmUp(int threads)
{
    if (threads <= 1) return;
    try {
        setUp_ = std::thread(startWorkers, threads);
    } catch (const std::system_error&) {
        // No thread to spare: the decoder starts its workers itself.
    }
}

DecoderWarmUp::~DecoderWarmUp()
{
    if (setUp_.joinable()) setUp_.join();
}

} // namespace ari
