#include "convert/VerifyOutputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string_view>
#include <thread>

#include "base/ThreadShare.h"
#include "formats/TruncationCheck.h"
#include "picture/OiioModule.h"

namespace ari {
namespace {

// What is wrong with `path`; empty when it is a finished, readable image. Else "missing", or
// "unreadable: " and the reason.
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
    const int workers = std::clamp(jobs > 0 ? jobs : defaultJobs(), 1, static_cast<int>(std::max<std::size_t>(tasks.size(), 1)));
    {
        std::vector<std::jthread> threads;
        for (int i = 1; i < workers; ++i) threads.emplace_back(work);
        work();
    }
    return problems;
}

constexpr std::string_view unreadablePrefix = "unreadable";

// One record of the --print0 report: CHUNK, FRAME, STATE and PATH, each ended by a NUL.
std::string record(const std::string& chunk, const std::string& frame, const std::string& problem, const std::string& path)
{
    const std::string state = problem.starts_with(unreadablePrefix) ? std::string(unreadablePrefix) : problem;
    std::string fields;
    for (const std::string* field : {&chunk, &frame, &state, &path}) fields += *field + '\0';
    return fields;
}

} // namespace

int verifyOutputs(const FrameSource& source, int jobs, const VerifyReport& style)
{
    const TaskPlan plan = planTasks(source);
    const std::vector<std::string> problems = outputProblems(plan.tasks, jobs);
    std::string report, records;
    std::vector<std::size_t> redo;  // chunk numbers, increasing
    for (std::size_t i = 0; i < plan.tasks.size(); ++i) {
        if (problems[i].empty()) continue;
        const FrameTask& task = plan.tasks[i];
        const std::string frame = plan.inputs.pattern ? std::to_string(task.frame) : std::string();
        report += (frame.empty() ? std::string() : frame + ' ') + task.out + ": " + problems[i] + '\n';
        std::string chunkField;
        if (source.chunk.bySize()) {
            const std::size_t chunk = (plan.inputs.chunk.begin + i) / static_cast<std::size_t>(source.chunk.size) + 1;
            if (redo.empty() || redo.back() != chunk) redo.push_back(chunk);
            chunkField = std::to_string(chunk);
        }
        records += record(chunkField, frame, problems[i], task.out);
    }
    if (!redo.empty()) {
        report += "redo chunks:";
        for (const std::size_t chunk : redo) report += ' ' + std::to_string(chunk);
        report += '\n';
    }
    if (report.empty() && !style.quiet) {
        const std::size_t count = plan.tasks.size();
        report = "ari convert --verify: " + std::to_string(count) + (count == 1 ? " output" : " outputs") +
                 ", all there and readable\n";
    }
    // With --print0 stdout holds the records alone; what a person reads goes to stderr.
    std::ostream& prose = style.records ? std::cerr : std::cout;
    if (style.records) std::cout << records << std::flush;
    prose << report << std::flush;
    return records.empty() ? 0 : 1;
}

} // namespace ari
