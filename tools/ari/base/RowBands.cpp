/*
 * Cuts a row count into bands and runs the caller's function on them through oneTBB, inside an
 * arena that sets the thread limit.
 */
#include "base/RowBands.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>

namespace ari {

void forEachRowBand(int rows, int bandRows, int threads, const std::function<void(int, int)>& work)
{
    if (rows <= 0) return;
    const int band = std::max(1, bandRows);
    // Rounds up, so a remainder gets its own band: 1080 rows by 256 give 5, the last being rows
    // 1024 to 1079.
    const int bands = (rows + band - 1) / band;
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic);
    arena.execute([&] {
        tbb::parallel_for(tbb::blocked_range<int>(0, bands, 1), [&](const tbb::blocked_range<int>& range) {
            for (int b = range.begin(); b != range.end(); ++b) work(b * band, std::min(rows, (b + 1) * band));
        });
    });
}

} // namespace ari
