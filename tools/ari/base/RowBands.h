#pragma once
// Row bands of an image encoded on several threads: the encoders convert and compress bands of
// rows at once, each band by one thread, so that a band's output is written by the thread that
// made it.
#include <functional>

namespace ari {

// Runs work(firstRow, endRow) over bands of about `bandRows` rows covering [0, rows), on at most
// `threads` threads (0: every hardware thread). Bands may run in any order; an exception from
// one is rethrown here.
void forEachRowBand(int rows, int bandRows, int threads, const std::function<void(int, int)>& work);

} // namespace ari
