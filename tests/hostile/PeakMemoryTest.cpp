// Peak memory of a probe and a decode of each hostile file, each in its own child process
// (getrusage's ru_maxrss). Reported, not asserted: the numbers go to stderr and to the test's XML
// properties. A forked child starts with the parent's resident pages, so the first line is the
// peak of a child that does nothing.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

#include "HostileCases.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

long peakKilobytesOf(const std::function<void()>& body)
{
    const ChildOutput child = runInChild([&] {
        try {
            body();
        } catch (const std::exception&) {
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::cout << "PEAK " << usage.ru_maxrss << std::endl;
    });
    for (const auto& line : child.out)
        if (line.rfind("PEAK ", 0) == 0) return std::stol(line.substr(5));
    ADD_FAILURE() << "the child reported no peak";
    return -1;
}

TEST(PeakMemory, ofTheHostileFiles)
{
    TempFiles files;
    std::vector<std::pair<std::string, long>> peaks{{"(child doing nothing)", peakKilobytesOf([] {})}};
    const auto probeAndDecode = [](const std::string& path) {
        return [path] {
            const auto reader = Plugin::instance().create();
            KelFB::FBInfo info;
            try {
                reader->getImageInfo(path, info);
            } catch (const std::exception&) {
            }
            KelFB::FrameBuffer fb;
            reader->readImage(fb, path, {});
        };
    };
    peaks.emplace_back("(the good 64 x 36 file)", peakKilobytesOf(probeAndDecode(files.write("good.ari", goodFile()))));
    for (const auto& refusal : refusals())
        peaks.emplace_back(refusal.name, peakKilobytesOf(probeAndDecode(files.write("peak.ari", refusal.file()))));

    long largest = 0;
    for (const auto& [name, kilobytes] : peaks) {
        std::fprintf(stderr, "peak RSS %8ld kB  %s\n", kilobytes, name.c_str());
        largest = std::max(largest, kilobytes);
    }
    RecordProperty("baselinePeakKB", std::to_string(peaks.front().second));
    RecordProperty("largestPeakKB", std::to_string(largest));
}

} // namespace
} // namespace ioari::test
