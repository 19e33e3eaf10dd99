// A file cut and rewritten while the reader loads it, by the buffered and the direct method: every
// probe and decode either succeeds at the frame's size or throws the host's IOException; nothing
// crashes or reads past what was loaded (the sanitizer build runs this too). The mapped method is
// left out on purpose: pages cut from under a mapping raise SIGBUS, which the plug-in does not
// catch (see io_ari/README.md).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "HostileCases.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

// Cuts the file at a random length, writes the frame back in small pieces and leaves it whole for
// a moment, over and over until told to stop: the reader meets it whole, short, or growing.
class Truncator {
public:
    Truncator(const std::string& path, Bytes frame)
        : fd_(open(path.c_str(), O_WRONLY)), frame_(std::move(frame)), thread_([this] { cutAndRewriteUntilStopped(); })
    {
    }
    ~Truncator()
    {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    Truncator(const Truncator&) = delete;
    Truncator& operator=(const Truncator&) = delete;

    int rounds() const { return rounds_.load(); }

private:
    void cutAndRewriteUntilStopped()
    {
        std::mt19937 random(12345);
        constexpr std::size_t piece = 8192;
        while (!stop_) {
            const auto cut = std::uniform_int_distribution<std::size_t>(0, frame_.size())(random);
            if (ftruncate(fd_, off_t(cut)) != 0) return;
            for (std::size_t at = 0; at < frame_.size() && !stop_; at += piece) {
                const std::size_t n = std::min(piece, frame_.size() - at);
                if (pwrite(fd_, frame_.data() + at, n, off_t(at)) != ssize_t(n)) return;
            }
            ++rounds_;
            // Whole for a while too, so that some reads find it so.
            std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        }
    }

    int fd_;
    Bytes frame_;
    std::atomic<bool> stop_{false};
    std::atomic<int> rounds_{0};
    std::thread thread_;
};

TEST(TruncatedWhileRead, BufferedAndDirectReadsSucceedOrThrowTheHostsException)
{
    constexpr int width = 512, height = 256, callsPerMethod = 100;
    const Bytes frame = ArriRaw::makeArriFile(smallFields(width, height), ArriRaw::Scene::Gradient);
    TempFiles files;
    const std::string path = files.write("cut-while-read.ari", frame);
    const std::pair<int, const char*> methods[] = {{0, "buffered"}, {3, "direct"}};
    int succeeded = 0, refused = 0;
    CapturedFd out(1);  // the refusals' lines
    {
        Truncator truncator(path, frame);
        for (const auto& [method, methodName] : methods) {
            SCOPED_TRACE(methodName);
            const auto reader = Plugin::instance().create();
            reader->setIntAttribute("ioMethod", method);
            for (int i = 0; i < callsPerMethod; ++i) {
                // A probe, a decode, a fast decode, in turn.
                reader->setStringAttribute("debayer", i % 3 == 2 ? "fast" : "ADA_1_HW");
                try {
                    int seenWidth = 0;
                    if (i % 3 == 0) {
                        KelFB::FBInfo info;
                        reader->getImageInfo(path, info);
                        seenWidth = info.width;
                    } else {
                        KelFB::FrameBuffer fb;
                        reader->readImage(fb, path, {});
                        seenWidth = fb.width();
                    }
                    EXPECT_EQ(seenWidth, width);
                    ++succeeded;
                } catch (const KelFB::IOException&) {
                    ++refused;
                }
                // Anything else escapes and fails the test.
            }
        }
        RecordProperty("truncatorRounds", truncator.rounds());
    }
    RecordProperty("succeeded", succeeded);
    RecordProperty("refused", refused);
    std::fprintf(stderr, "cut while read: %d calls succeeded, %d refused\n", succeeded, refused);
}

} // namespace
} // namespace ioari::test
