#include "OutputCheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <thread>

#include "FileEnding.h"
#include "ImageReadBack.h"

namespace ari {
namespace {

// What is wrong with `path`; empty when it is a finished, readable image.
std::string outputProblem(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return errno == ENOENT ? "missing" : std::string("unreadable: ") + std::strerror(errno);
    if (!S_ISREG(status.st_mode)) return "unreadable: not a regular file";
    // The cheap check first: a file cut short is not decoded at all (libpng's error path in
    // OpenImageIO 2.4 jumps over the reader's cleanup and leaks).
    if (const std::string cutShort = cutShortReason(path, *formatFromName(path)); !cutShort.empty())
        return "unreadable: " + cutShort;
    try {
        readBackImage(path);
        return {};
    } catch (const std::exception& failure) {
        // One line per frame: the reason's own line breaks become "; ".
        std::string reason = failure.what();
        for (std::size_t at; (at = reason.find('\n')) != std::string::npos;) reason.replace(at, 1, "; ");
        return "unreadable: " + reason;
    }
}

// The problem of each task's output, checked `jobs` at a time.
std::vector<std::string> outputProblems(const std::vector<FrameTask>& tasks, int jobs)
{
    std::vector<std::string> problems(tasks.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < tasks.size(); i = next++) problems[i] = outputProblem(tasks[i].out);
    };
    const int hardware = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const int workers = std::clamp(jobs > 0 ? jobs : hardware / 2, 1, static_cast<int>(std::max<std::size_t>(tasks.size(), 1)));
    {
        std::vector<std::jthread> threads;
        for (int i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
    }
    return problems;
}

} // namespace

int verifyOutputs(const FrameSource& source, int jobs)
{
    const FramePlan plan = planFrames(source);
    const std::vector<std::string> problems = outputProblems(plan.tasks, jobs);
    std::string report;
    std::vector<std::size_t> redo;  // chunk numbers, increasing
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        if (problems[i].empty()) continue;
        const FrameTask& task = plan.tasks[i];
        report += (plan.inputs.pattern ? std::to_string(task.frame) + ' ' : std::string()) + task.out + ": " + problems[i] + '\n';
        if (!source.chunk.bySize()) continue;
        const std::size_t chunk = (plan.inputs.chunk.begin + i) / static_cast<std::size_t>(source.chunk.size) + 1;
        if (redo.empty() || redo.back() != chunk) redo.push_back(chunk);
    }
    if (!redo.empty()) {
        report += "redo chunks:";
        for (const std::size_t chunk : redo) report += ' ' + std::to_string(chunk);
        report += '\n';
    }
    std::cout << report << std::flush;
    return report.empty() ? 0 : 1;
}

} // namespace ari
