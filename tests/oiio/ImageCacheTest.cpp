// Reads from several threads at once: through an OpenImageIO ImageCache, as renderers and
// compositors read, and straight into one ImageInput whose first read decodes the frame.
#include <thread>

#include <OpenImageIO/imagecache.h>

#include <gtest/gtest.h>

#include "OiioTestSupport.h"

namespace arioiio::test {
namespace {

// The racing test gives each thread 20 rows of a 180-row frame: 8 * 20 = 160 fits, and more than 9
// threads would read past the end.
constexpr int threadCount = 8;

// Both tests compare what threads read through the plug-in with a frame decoded directly
// beforehand. Threads only record their result; the main thread checks it after joining them.
class ImageCacheReads : public ::testing::Test {
protected:
    static void SetUpTestSuite() { useBuiltPlugin(); }
    AriFolder folder;
};

TEST_F(ImageCacheReads, ImageCacheTilesFromManyThreadsEqualADirectDecode)
{
    const int width = 256, height = 144;
    const std::string files[2] = {folder.writeAri("a.ari", smallFields(width, height)),
                                  folder.writeAri("b.ari", [] {
                                      // These literals must stay equal to width and height above,
                                      // by which both expected frames are indexed.
                                      auto imageSpec = smallFields(256, 144);
                                      imageSpec.flip = 3;
                                      imageSpec.exposureIndex = 1600;
                                      return imageSpec;
                                  }())};
    const std::vector<std::uint16_t> expected[2] = {interleaved(*DirectReader::instance().decode(files[0])),
                                                    interleaved(*DirectReader::instance().decode(files[1]))};

    struct CacheDeleter {
        void operator()(OIIO::ImageCache* cache) const { OIIO::ImageCache::destroy(cache); }
    };
    // Passing false asks for a private cache, so the two attributes set below do not change the
    // shared one.
    const std::unique_ptr<OIIO::ImageCache, CacheDeleter> cache(OIIO::ImageCache::create(false));
    cache->attribute("autotile", 32);       // many small reads of each file
    cache->attribute("max_memory_MB", 1.0f);  // and tiles evicted and read again

    // One slot for each thread, so no lock is needed; a slot that is still empty after the join
    // means success.
    std::vector<std::string> failures(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back([&, t] {
            std::vector<std::uint16_t> band;
            for (int round = 0; round < 6; ++round) {
                const int file = (t + round) % 2;
                // Start rows stay in 0 to 103, so 40 rows always fit: thread 7 in round 5 gives
                // 274 % 104 = 66 and reads rows 66 to 105.
                const int y0 = (t * 17 + round * 31) % (height - 40), y1 = y0 + 40;
                // x0 is at most 51 and x1 at least 221, so the range is never empty, and its edges
                // mostly fall inside the 32-pixel tiles.
                const int x0 = (t * 23) % 64, x1 = width - (round * 7) % 64;
                // Cleared each round, so samples left from the round before cannot pass for new
                // ones.
                band.assign(std::size_t(y1 - y0) * (x1 - x0) * 3, 0);
                if (!cache->get_pixels(OIIO::ustring(files[file]), 0, 0, x0, x1, y0, y1, 0, 1, 0, 3, OIIO::TypeUInt16,
                                       band.data())) {
                    failures[t] = cache->geterror();
                    return;
                }
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x)
                        for (int c = 0; c < 3; ++c)
                            if (band[(std::size_t(y - y0) * (x1 - x0) + (x - x0)) * 3 + c] !=
                                expected[file][(std::size_t(y) * width + x) * 3 + c]) {
                                failures[t] = "pixel " + std::to_string(x) + "," + std::to_string(y) + " of file " +
                                              std::to_string(file) + " differs";
                                return;
                            }
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < threadCount; ++t) EXPECT_EQ(failures[t], "") << "thread " << t;
}

// All threads race to the first read; exactly one decode must serve them all.
TEST_F(ImageCacheReads, FirstReadsRacingOnOneInputAllSeeTheSameFrame)
{
    const int width = 320, height = 180;
    const std::string file = folder.writeAri("race.ari", smallFields(width, height));
    const auto expected = interleaved(*DirectReader::instance().decode(file));
    // A new input each time, because only the first read of an input can race for the decode.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto input = OIIO::ImageInput::create("ari");
        OIIO::ImageSpec imageSpec;
        ASSERT_TRUE(input && input->open(file, imageSpec)) << OIIO::geterror();
        std::vector<std::vector<std::uint16_t>> rows(threadCount, std::vector<std::uint16_t>(std::size_t(width) * 3 * 20));
        // Flags are int because a vector of bool packs them into shared bytes, and threads writing
        // neighbouring ones would race.
        std::vector<int> ok(threadCount, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t)
            threads.emplace_back([&, t] { ok[t] = input->read_native_scanlines(0, 0, t * 20, t * 20 + 20, 0, rows[t].data()); });
        for (auto& thread : threads) thread.join();
        for (int t = 0; t < threadCount; ++t) {
            ASSERT_TRUE(ok[t]) << input->geterror();
            // Thread 3, for example, must hold rows 60 to 79, which begin at sample 60 * 320 * 3 =
            // 57600.
            EXPECT_TRUE(std::equal(rows[t].begin(), rows[t].end(), expected.begin() + std::size_t(t) * 20 * width * 3))
                << "thread " << t;
        }
    }
}

} // namespace
} // namespace arioiio::test
