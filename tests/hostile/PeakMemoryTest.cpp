// Peak memory of a probe and a decode of each hostile file, each in its own child process
// (getrusage's ru_maxrss), held to a bound: what the file's header describes and the three output
// planes, plus a fixed allowance for what does not grow with the frame (the thread pool, the
// decoder's tiles). A reader that loaded a whole file, or allocated for a frame it then refused,
// would go far past it. A forked child starts with the parent's resident pages, so every peak is
// taken above that of a child that has loaded the plug-in and made a reader, and nothing more.
// The figures also go to stderr and to the test's XML properties.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "HostileCases.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

// The peak of a child running `body`; the lines it prints that start with "RESULT " go to
// `results` when given.
long peakKilobytesOf(const std::function<void()>& body, std::vector<std::string>* results = nullptr)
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
    if (results) results->clear();
    for (const auto& line : child.out)
        if (results && line.rfind("RESULT ", 0) == 0) results->push_back(line);
    for (const auto& line : child.out)
        if (line.rfind("PEAK ", 0) == 0) return std::stol(line.substr(5));
    ADD_FAILURE() << "the child reported no peak";
    return -1;
}

// Well above what the reader needs for these small frames (3 MB; 10 MB under AddressSanitizer,
// more threads adding a little), far below any whole-file load or any allocation for a frame a
// header claims (hundreds of MB and up).
constexpr long fixedAllowanceKB = 32 * 1024;

// The planes of a 64 x 36 frame: three of 16-bit samples.
constexpr long goodFramePlanesBytes = 64 * 36 * 3 * 2;

// The most a probe and decode may add to the baseline: the bytes loaded and the output planes,
// each allowed twice over (a copy or scratch of the same size), plus the fixed allowance.
long boundKB(std::size_t loadedBytes, long planesBytes)
{
    return fixedAllowanceKB + static_cast<long>(2 * (loadedBytes + static_cast<std::size_t>(planesBytes)) / 1024);
}

long baselineKB()
{
    return peakKilobytesOf([] { (void)Plugin::instance().create(); });
}

TEST(PeakMemory, OfTheHostileFiles)
{
    TempFiles files;
    const long baseline = baselineKB();
    std::vector<std::pair<std::string, long>> peaks{{"(plug-in loaded, a reader made)", baseline}};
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
    const Bytes good = goodFile();
    const long goodPeak = peakKilobytesOf(probeAndDecode(files.write("good.ari", good)));
    peaks.emplace_back("(the good 64 x 36 file)", goodPeak);
    EXPECT_LE(goodPeak - baseline, boundKB(good.size(), goodFramePlanesBytes));
    // A refused file gets no planes; at most the file (or the header page of a longer one) is loaded.
    for (const auto& refusal : refusals()) {
        const Bytes file = refusal.file();
        const long peak = peakKilobytesOf(probeAndDecode(files.write("peak.ari", file)));
        peaks.emplace_back(refusal.name, peak);
        EXPECT_LE(peak - baseline, boundKB(file.size(), 0)) << refusal.name;
    }

    long largest = 0;
    for (const auto& [name, kilobytes] : peaks) {
        std::fprintf(stderr, "peak RSS %8ld kB  %s\n", kilobytes, name.c_str());
        largest = std::max(largest, kilobytes);
    }
    RecordProperty("baselinePeakKB", std::to_string(baseline));
    RecordProperty("largestPeakKB", std::to_string(largest));
}

// Files of 4 GiB (sparse: only their first bytes are written) by each I/O method: one of junk is
// refused with the magic message, a good frame followed by a sparse tail decodes. The stream loads
// only what the header describes: the junk costs its header page, the tail costs the frame, and
// neither comes near the file's size.
TEST(PeakMemory, OfFourGigabyteFilesByEachMethod)
{
    constexpr off_t fileSize = off_t{4} << 30;
    TempFiles files;
    Bytes junk(4096, 0);
    std::copy_n("JUNK", 4, junk.begin());
    const std::string junkPath = files.write("junk.ari", junk);
    const std::string tailPath = files.write("tail.ari", goodFile());
    ASSERT_EQ(truncate(junkPath.c_str(), fileSize), 0);
    ASSERT_EQ(truncate(tailPath.c_str(), fileSize), 0);

    const std::string magic = "ARI: magic is 4a 55 4e 4b, expected \"ARRI\" (41 52 52 49)";
    const long baseline = baselineKB();
    const std::pair<int, const char*> methods[] = {{0, "buffered"}, {2, "mapped"}, {3, "direct"}};
    for (const auto& [method, methodName] : methods) {
        SCOPED_TRACE(methodName);
        std::vector<std::string> seen;
        const long junkPeak = peakKilobytesOf([&, method = method] {
            const auto reader = Plugin::instance().create();
            reader->setIntAttribute("ioMethod", method);
            KelFB::FBInfo info;
            KelFB::FrameBuffer fb;
            for (const auto& call : {std::function<void()>([&] { reader->getImageInfo(junkPath, info); }),
                                     std::function<void()>([&] { reader->readImage(fb, junkPath, {}); })}) {
                try {
                    call();
                    std::cout << "RESULT no exception" << std::endl;
                } catch (const KelFB::IOException& error) {
                    std::cout << "RESULT " << error.what() << std::endl;
                }
            }
        }, &seen);
        EXPECT_EQ(seen, (std::vector<std::string>{"RESULT " + magic, "RESULT " + magic}));
        const long tailPeak = peakKilobytesOf([&, method = method] {
            const auto reader = Plugin::instance().create();
            reader->setIntAttribute("ioMethod", method);
            KelFB::FrameBuffer fb;
            reader->readImage(fb, tailPath, {});
            std::cout << "RESULT " << fb.width() << " x " << fb.height() << std::endl;
        }, &seen);
        EXPECT_EQ(seen, std::vector<std::string>{"RESULT 64 x 36"});
        EXPECT_LE(junkPeak - baseline, boundKB(junk.size(), 0));
        EXPECT_LE(tailPeak - baseline, boundKB(goodFile().size(), goodFramePlanesBytes));
        std::fprintf(stderr, "peak RSS %8ld kB  4 GiB of junk, %s\n", junkPeak, methodName);
        std::fprintf(stderr, "peak RSS %8ld kB  a frame and a 4 GiB sparse tail, %s\n", tailPeak, methodName);
        RecordProperty(std::string("junkPeakKB_") + methodName, std::to_string(junkPeak));
        RecordProperty(std::string("tailPeakKB_") + methodName, std::to_string(tailPeak));
    }
}

} // namespace
} // namespace ioari::test
