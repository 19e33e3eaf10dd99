#include "convert/Parallelism.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/ThreadShare.h"
#include "reader/ReaderArguments.h"
#include "readerhost/ReaderArguments.h"

namespace ari {
namespace {

// The reader takes its thread count from IOARI_ARGS when it is made.
void setReaderThreads(int threads, bool explicitCount)
{
    const char* variable = std::getenv("IOARI_ARGS");
    const std::string args = variable ? variable : "";
    if (!explicitCount && readerhost::holdsReaderThreads(args)) return;
    setenv("IOARI_ARGS", withReaderThreads(args, threads).c_str(), 1);
}

} // namespace

void setUpParallelism(ConvertRequest& request, std::size_t frames, int defaultJobs)
{
    const bool explicitThreads = request.threads > 0;
    if (request.jobs == 0) request.jobs = defaultJobs;
    request.jobs = std::max(1, std::min<int>(request.jobs, static_cast<int>(std::max<std::size_t>(frames, 1))));
    // One job too gets the machine's threads, not the reader's own default share of them.
    if (!explicitThreads) request.threads = threadsPerJob(request.jobs);
    request.picture.threads = request.threads;
    setReaderThreads(request.threads, explicitThreads);
}

int exrPoolThreads(const ConvertRequest& request)
{
    const int share = threadShare(request.threads);
    return share > 1 ? std::min(hardwareThreads(), request.jobs * share) : 0;
}

} // namespace ari
