#pragma once
// How many frames of a conversion run at once (jobs) and on how many threads each (the reader's
// thread count, set through IOARI_ARGS before any reader is made).
#include <cstddef>

#include "convert/ConvertRequest.h"

namespace ari {

// Fills in request.jobs (`defaultJobs` when not given, at most the frame count) and
// request.threads (hardware threads / jobs when not given) for `frames` frames, gives the
// picture its share, and hands the count to the readers: --threads replaces IOARI_ARGS's own, a
// count chosen from the machine only fills in where the variable has none.
void setUpParallelism(ConvertRequest& request, std::size_t frames, int defaultJobs);

// OpenEXR's pool: the threads every job compresses its files on, never more than the machine
// has; 0 (no pool) when a job has one thread and compresses on it.
int exrPoolThreads(const ConvertRequest& request);

} // namespace ari
