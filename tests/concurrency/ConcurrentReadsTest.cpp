// Probes and decodes on several threads at once: through one reader and through one reader per
// thread, of different files and of the same file, while another thread changes the settings.
// Decodes with fixed settings must match a decode made alone, byte for byte; under changing
// settings every frame must still be whole. ThreadSanitizer (`cmake --preset tsan`) watches the
// rest.
#include <atomic>
#include <cstring>
#include <thread>

#include "ArriFixture.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

constexpr int threadCount = 6;
constexpr int roundsPerThread = 4;

// Every plane's samples, row by row without the padding.
std::vector<unsigned char> samplesOf(const FrameBuffer& fb)
{
    std::vector<unsigned char> bytes;
    const std::size_t rowBytes = static_cast<std::size_t>(fb.width()) * FrameBuffer::bytesPerSample(fb.dataType());
    for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        for (int y = 0; y < plane->height(); ++y) {
            const unsigned char* row = plane->pixels<unsigned char>() + plane->scanlineSize() * static_cast<std::size_t>(y);
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
    return bytes;
}

struct Fixture {
    TempFiles files;
    std::vector<std::string> paths;
    Fixture()
    {
        const std::pair<ArriRaw::ArriFileFields, ArriRaw::Scene> fileKinds[] = {
            {smallFields(96, 54), ArriRaw::Scene::ZonePlate},
            {[] { auto s = smallFields(64, 36); s.dataType = 4; s.flip = 3; return s; }(), ArriRaw::Scene::ColorChart},
            {[] {
                 auto s = smallFields(80, 40);
                 s.dataType = 2;
                 s.lensSqueeze = 2;
                 s.activeArea = ArriRawMeta::SensorArea{1, 1, 70, 30};
                 return s;
             }(),
             ArriRaw::Scene::Gradient},
            {[] { auto s = smallFields(48, 24); s.contentVersion = 99; return s; }(), ArriRaw::Scene::Flat},
        };
        int i = 0;
        for (const auto& [fileFields, scene] : fileKinds) paths.push_back(files.write("c" + std::to_string(i++) + ".ari", fileFields, scene));
    }
};

// What one decode produced, or the refusal's text.
struct Decoded {
    int width = 0, height = 0;
    std::vector<unsigned char> samples;
    std::string error;
    bool operator==(const Decoded&) const = default;
};

Decoded decodeWith(KelFB::FrameBufferIO& reader, const std::string& path)
{
    Decoded d;
    try {
        FrameBuffer fb;
        reader.readImage(fb, path, {});
        d.width = fb.width();
        d.height = fb.height();
        d.samples = samplesOf(fb);
    } catch (const KelFB::IOException& error) {
        d.error = error.what();
    }
    return d;
}

void configure(KelFB::FrameBufferIO& reader, int variant)
{
    static const char* debayers[] = {"ADA_5_SW", "ADA_1_HW", "fast", "ADA_3_SW"};
    static const char* spaces[] = {"LogC_WideGamut", "SceneLinear_Aces", "Rec709", "SceneLinear_WideGamut"};
    reader.setStringAttribute("debayer", debayers[variant % 4]);
    reader.setStringAttribute("colorspace", spaces[(variant / 4) % 4]);
    reader.setIntAttribute("threads", 1 + variant % 3);
}

// Fixed settings, one reader per thread and one reader shared by all: every decode of every file
// equals the decode made alone.
TEST(ConcurrentReads, FixedSettingsGiveTheSameFramesAsADecodeAlone)
{
    Fixture fixture;
    const auto quiet = std::make_unique<CapturedFd>(1);  // the newer file's version lines
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "one reader" : "a reader per thread");
        std::vector<Decoded> alone;
        {
            const auto reader = Plugin::instance().create();
            configure(*reader, 5);
            for (const auto& path : fixture.paths) alone.push_back(decodeWith(*reader, path));
        }
        for (const auto& d : alone) ASSERT_EQ(d.error, "");

        const auto sharedReader = Plugin::instance().create();
        configure(*sharedReader, 5);
        std::atomic<int> mismatches{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] {
                Plugin::Reader own;
                if (!shared) {
                    own = Plugin::instance().create();
                    configure(*own, 5);
                }
                KelFB::FrameBufferIO& reader = shared ? *sharedReader : *own;
                for (int round = 0; round < roundsPerThread; ++round) {
                    // Half the threads read the same file, the others go through all of them.
                    const std::size_t file = t % 2 ? 0 : static_cast<std::size_t>(round + t) % fixture.paths.size();
                    KelFB::FBInfo info;
                    reader.getImageInfo(fixture.paths[file], info);
                    if (info.width != alone[file].width) ++mismatches;
                    if (!(decodeWith(reader, fixture.paths[file]) == alone[file])) ++mismatches;
                }
            });
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(mismatches.load(), 0);
    }
}

// One reader, settings changed all the while by another thread: each frame is whatever some mix
// of the settings gives, but it is whole, and nothing but an IOException ever leaves the reader.
TEST(ConcurrentReads, SettingsChangingDuringDecodesLeaveEveryFrameWhole)
{
    Fixture fixture;
    const auto quiet = std::make_unique<CapturedFd>(1);
    const auto reader = Plugin::instance().create();
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int variant = 0; !done.load(); ++variant) {
            configure(*reader, variant);
            reader->setDoubleAttribute("anamorphFactor", variant % 2 ? 1.5 : 0.0);
            reader->setIntAttribute("sharpness", variant % 100);
            reader->setIntAttribute("proxyFactor", variant % 4 - 1);
            reader->setIntAttribute("maxImageMB", variant % 2 ? 64 : 4096);
            reader->setIntAttribute("ioMethod", variant % 4);
            reader->setStringAttribute("host note", std::to_string(variant));  // the base's store
            std::this_thread::yield();
        }
    });
    std::atomic<int> broken{0}, decoded{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < roundsPerThread; ++round) {
                const std::string& path = fixture.paths[static_cast<std::size_t>(t + round) % fixture.paths.size()];
                try {
                    KelFB::FBInfo info;
                    reader->getImageInfo(path, info);
                    FrameBuffer fb;
                    reader->readImage(fb, path, {});
                    if (fb.numPlanes() != 3 || fb.width() < 2 || fb.height() < 2 ||
                        fb.nextPlane()->width() != fb.width() || fb.nextPlane()->nextPlane()->height() != fb.height())
                        ++broken;
                    ++decoded;
                } catch (const KelFB::IOException&) {
                }
            }
        });
    for (auto& thread : threads) thread.join();
    done = true;
    changer.join();
    EXPECT_EQ(broken.load(), 0);
    EXPECT_GT(decoded.load(), 0);
}

// Readers made and destroyed on many threads while others decode.
TEST(ConcurrentReads, ReadersComeAndGoWhileOthersDecode)
{
    Fixture fixture;
    const auto quiet = std::make_unique<CapturedFd>(1);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < roundsPerThread; ++round) {
                const auto reader = Plugin::instance().create();
                configure(*reader, t + round);
                if (!decodeWith(*reader, fixture.paths[static_cast<std::size_t>(round) % fixture.paths.size()]).error.empty())
                    ++failures;
            }
        });
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
} // namespace ioari::test
