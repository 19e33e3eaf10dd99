// Damaged files through the real plug-in: whatever the bytes, a probe or decode either succeeds
// or throws the host's IOException (and under the sanitizers, touches nothing it should not).
#include <cstring>
#include <iterator>
#include <random>

#include "ArriFixture.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// The words the decoder and the reader look at: magic to the image areas, the content
// information, the camera type.
constexpr std::size_t interestingEnd = 220;

std::vector<std::uint8_t> damaged(const std::vector<std::uint8_t>& good, std::mt19937& random)
{
    auto bytes = good;
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::size_t> where(0, interestingEnd - 1);
    std::uniform_int_distribution<int> value(0, 255);
    switch (kind(random)) {
    case 0:  // a few random bytes
        for (int i = 0; i < 3; ++i) bytes[where(random)] = static_cast<std::uint8_t>(value(random));
        break;
    case 1: {  // one 32-bit word set to an extreme
        const std::uint32_t extremes[] = {0, 1, 2, 3, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 4096, 32768, 65535};
        const std::size_t at = where(random) / 4 * 4;
        const std::uint32_t word = extremes[static_cast<std::size_t>(value(random)) % std::size(extremes)];
        std::memcpy(bytes.data() + at, &word, 4);
        break;
    }
    case 2:  // cut short anywhere
        bytes.resize(std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random));
        break;
    default:  // both
        bytes[where(random)] ^= 0xFF;
        bytes.resize(bytes.size() - std::uniform_int_distribution<std::size_t>(1, 200)(random));
    }
    return bytes;
}

TEST(HostileFiles, EveryDamagedFileIsDecodedOrRefusedWithAnIOException)
{
    TempFiles files;
    std::mt19937 random(2024);
    const auto good = ArriRaw::makeArriFile(smallFields(32, 16), ArriRaw::Scene::Gradient);
    const auto reader = Plugin::instance().create();
    int refused = 0;
    CapturedFd out(1);  // the refusals' ERROR lines
    for (int round = 0; round < 300; ++round) {
        const std::string path = files.write("hostile" + std::to_string(round) + ".ari", damaged(good, random));
        reader->setStringAttribute("debayer", round % 2 ? "fast" : "ADA_1_HW");
        try {
            KelFB::FBInfo info;
            reader->getImageInfo(path, info);
            FrameBuffer fb;
            reader->readImage(fb, path, {});
        } catch (const KelFB::IOException&) {
            ++refused;
        } catch (const std::exception& error) {
            ADD_FAILURE() << "round " << round << ": " << error.what();
        }
    }
    EXPECT_GT(refused, 50);  // the damage did reach the checks
}

} // namespace
} // namespace ioari::test
