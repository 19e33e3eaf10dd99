// The caps checked before anything is allocated: the output planes (int setting "maxImageMB") and
// the length of the file, by the probe as well as by both decode paths, with the sizes in the
// message.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "HostileCases.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// What a probe, a decode and (unless told not to) a fast decode by one reader throw and print.
std::vector<std::string> refusalsOf(KelFB::FrameBufferIO& reader, const std::string& path, bool fast = true)
{
    std::vector<std::string> seen;
    const auto record = [&](const std::function<void()>& call) {
        CapturedFd out(1);
        try {
            call();
            seen.push_back("no exception");
        } catch (const KelFB::IOException& error) {
            seen.push_back(error.what());
        }
        for (const auto& line : out.lines()) seen.push_back(line);
    };
    KelFB::FBInfo info;
    FrameBuffer fb, fastFb;
    record([&] { reader.getImageInfo(path, info); });
    record([&] { reader.readImage(fb, path, {}); });
    if (fast) {
        reader.setStringAttribute("debayer", "fast");
        record([&] { reader.readImage(fastFb, path, {}); });
    }
    EXPECT_EQ(info.width, 0);
    EXPECT_EQ(fb.numPlanes(), 1);
    EXPECT_EQ(fastFb.numPlanes(), 1);
    return seen;
}

std::vector<std::string> threeTimes(const std::string& message)
{
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) {
        expected.push_back("ARI: " + message);
        expected.push_back("ERROR: ARI: " + message);
    }
    return expected;
}

TEST(OutputLimit, AFrameAboveTheCapIsRefusedBeforeAllocating)
{
    TempFiles files;
    const std::string path = files.write("512.ari", smallFields(512, 512));
    const auto reader = Plugin::instance().create();
    reader->setIntAttribute("maxImageMB", 1);  // three 512 x 512 16-bit planes need 1.5 MiB
    EXPECT_EQ(refusalsOf(*reader, path),
              threeTimes("output image 512 x 512 needs 2 MB for its three planes, above the limit of 1 MB "
                         "(setting maxImageMB)"));
    reader->setIntAttribute("maxImageMB", 2);
    FrameBuffer fb;
    reader->readImage(fb, path, {});
    EXPECT_EQ(fb.width(), 512);
}

TEST(OutputLimit, TheSettingDefaultsTo4096AndIsAtLeastOne)
{
    const auto reader = Plugin::instance().create();
    EXPECT_EQ(reader->getIntAttribute("maxImageMB"), 4096);
    for (const int value : {0, -1, -2147483647 - 1}) {
        reader->setIntAttribute("maxImageMB", value);
        EXPECT_EQ(reader->getIntAttribute("maxImageMB"), 1) << value;
    }
    reader->setIntAttribute("maxImageMB", 65536);
    EXPECT_EQ(reader->getIntAttribute("maxImageMB"), 65536);
}

// A 135 MiB file (sparse: only its header is written) whose settings ask for a 4.5 GB frame:
// up-scaled to 4096 wide and stretched 4 times. The default cap refuses it; only the file's
// header page is ever touched.
TEST(OutputLimit, TheDefaultCapRefusesAFourAndAHalfGigabyteFrame)
{
    auto fileFields = smallFields(2880, 32768);
    const auto header = ArriRaw::makeHeader(fileFields);
    TempFiles files;
    const std::string path = files.write("tall.ari", Bytes{});
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(write(fd, &header, sizeof header), static_cast<ssize_t>(sizeof header));
    ASSERT_EQ(ftruncate(fd, 4096 + 2880 * 32768 * 3 / 2), 0);
    close(fd);

    const auto reader = Plugin::instance().create();
    reader->setIntAttribute("ioMethod", 2);  // mapped: the sparse data is never read
    reader->setStringAttribute("downScaleMode", "FOUR_K_FROM_2880PX");
    reader->setDoubleAttribute("anamorphFactor", 4.0);
    const auto seen = refusalsOf(*reader, path, false);
    const std::string message =
        "output image 16384 x 46604 needs 4370 MB for its three planes, above the limit of 4096 MB (setting maxImageMB)";
    auto expected = threeTimes(message);
    expected.resize(4);  // probe and decode
    EXPECT_EQ(seen, expected);
}

// Below the cap but more than the process may have (an address-space limit in a child): the host
// sees an IOException, not std::bad_alloc. Address-sanitized builds reserve too much address
// space for such a limit and skip this.
TEST(OutputLimit, AHostShortOfMemoryGetsAnIOException)
{
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define IOARI_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(IOARI_TEST_SANITIZED)
    GTEST_SKIP() << "sanitizers reserve more address space than the limit allows";
#endif
    TempFiles files;
    const std::string path = files.write("tall.ari", Bytes{});
    const auto header = ArriRaw::makeHeader(smallFields(2880, 32768));
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(write(fd, &header, sizeof header), static_cast<ssize_t>(sizeof header));
    ASSERT_EQ(ftruncate(fd, 4096 + 2880 * 32768 * 3 / 2), 0);
    close(fd);
    Plugin::instance();
    const ChildOutput child = runInChild([&] {
        // Room for the file's mapping (135 MiB), not for the 540 MiB of fast-path planes.
        std::ifstream statm("/proc/self/statm");
        long pages = 0;
        statm >> pages;
        const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (300u << 20);
        const rlimit limit{room, room};
        setrlimit(RLIMIT_AS, &limit);
        const auto reader = Plugin::instance().create();
        reader->setIntAttribute("ioMethod", 2);
        reader->setStringAttribute("debayer", "fast");
        FrameBuffer fb;
        try {
            reader->readImage(fb, path, {});
            std::cout << "decoded" << std::endl;
        } catch (const KelFB::IOException& error) {
            std::cout << error.what() << std::endl;
        }
    });
    EXPECT_EQ(child.out, (std::vector<std::string>{"ERROR: ARI: cannot allocate the output image 2880 x 32768",
                                                   "ARI: cannot allocate the output image 2880 x 32768"}));
}

// A sparse file one byte longer than the largest a header can describe is refused before the
// stream opens it.
TEST(OutputLimitFileSize, AFileLongerThanAnyHeaderCanDescribeIsNotLoaded)
{
    TempFiles files;
    const std::string path = files.write("endless.ari", goodFile());
    ASSERT_EQ(truncate(path.c_str(), 4831838208), 0);
    const auto reader = Plugin::instance().create();
    reader->setIntAttribute("ioMethod", 1);  // buffered reads
    const std::string message = "file is 4831838208 bytes, more than the 4831838207 bytes any header can describe";
    KelFB::FBInfo info;
    FrameBuffer fb;
    for (const auto& call : std::vector<std::function<void()>>{[&] { reader->getImageInfo(path, info); },
                                                               [&] { reader->readImage(fb, path, {}); }}) {
        CapturedFd out(1);
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const KelFB::IOException& error) {
            EXPECT_EQ(std::string(error.what()), "ARI: " + message);
        }
        EXPECT_EQ(out.lines(), std::vector<std::string>{"ERROR: ARI: reading metadata: " + message});
    }
}

} // namespace
} // namespace ioari::test
