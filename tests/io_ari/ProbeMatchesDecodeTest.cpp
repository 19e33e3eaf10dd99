// The probe promises what the decode delivers. Over every named down-scale mode, a range of
// active heights at the mode's own sensor width, and proxy or anamorphic settings on top, either
// both refuse with the same line and the same exception text, or both succeed at the same size.
// A refused decode is cheap and always run. Of the successes, the first one of each mode and
// setting (the smallest active area it takes, where a scale limit bites first) is decoded when its
// frame is small.
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "ArriFixture.h"
#include "ArriRaw/ArriRawUtils.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"
#include "SettingNames.h"

namespace ioari::test {
namespace {

constexpr int namedModes = 109;
// Frames rendered in full: proxies and native frames of a few rows. A 4K frame costs a hundred
// times more, and its render makes the same checks.
constexpr int maxRenderedPixels = 1 << 19;

struct Outcome {
    std::string error;  // the IOException text, empty when the call succeeded
    std::vector<std::string> lines;
    int width = 0, height = 0;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << (o.error.empty() ? "ok " + std::to_string(o.width) + " x " + std::to_string(o.height) : o.error);
    for (const auto& line : o.lines) *out << " | " << line;
}

template <class Call>
Outcome outcomeOf(Call call)
{
    Outcome outcome;
    CapturedFd out(1);
    try {
        const auto [width, height] = call();
        outcome.width = width;
        outcome.height = height;
    } catch (const KelFB::IOException& error) {
        outcome.error = error.what();
    }
    outcome.lines = out.lines();
    return outcome;
}

Outcome probeOf(const KelFB::FrameBufferIO& reader, const std::string& path)
{
    return outcomeOf([&] {
        KelFB::FBInfo info;
        reader.getImageInfo(path, info);
        return std::pair{info.width, info.height};
    });
}

Outcome decodeOf(const KelFB::FrameBufferIO& reader, const std::string& path)
{
    return outcomeOf([&] {
        KelFB::FrameBuffer fb;
        reader.readImage(fb, path, {});
        return std::pair{fb.width(), fb.height()};
    });
}

// A file of an active area of width x height with the data left sparse: only the header is
// written, the pixels read as zeros.
std::string sparseFile(TempFiles& files, int width, int height)
{
    const auto header = ArriRaw::makeHeader(smallFields(width, height));
    const std::string path = files.write("agree-" + std::to_string(width) + "x" + std::to_string(height) + ".ari",
                                         std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&header),
                                                                   reinterpret_cast<const std::uint8_t*>(&header + 1)));
    // 12 bits a sample, in whole 32-bit words.
    EXPECT_EQ(truncate(path.c_str(), off_t(sizeof header) + (off_t(width) * height * 3 / 2 + 3) / 4 * 4), 0);
    return path;
}

// The decoder's name of a mode ends in the active width it is made for: "..._2880PX".
int sourceWidthOf(const std::string& name) { return std::stoi(name.substr(name.find_last_of('_') + 1)); }

// The name the reader takes for a mode (one mode is taken only under a prefixed name).
std::string settableName(int mode)
{
    const std::string name = ArriRaw::ArriRawUtils::getDownscaleModeAsText(static_cast<ArriRaw::DownscaleMode>(mode));
    return downscaleModeFromName(name) == mode ? name : "ZZ" + name;
}

struct OnTop {
    const char* name;
    int proxyFactor;       // -1: off
    double anamorphFactor;  // 0: the file's
};

TEST(ProbeMatchesDecode, OverEveryModeAndManyActiveAreas)
{
    // Up-scales beyond 8 sit at low heights; the scaling modes first succeed between 128 and 288.
    const int heights[] = {2, 64, 128, 136, 144, 202, 240, 288, 320};
    const OnTop onTop[] = {{"plain", -1, 0.0}, {"proxy 3", 3, 0.0}, {"anamorphic 2", -1, 2.0}};
    TempFiles files;
    std::map<std::pair<int, int>, std::string> fileOf;  // (width, height) -> path, shared by the modes
    int refused = 0, rendered = 0;
    for (int mode = 0; mode < namedModes; ++mode) {
        const std::string name = settableName(mode);
        const int width = sourceWidthOf(name);
        for (const OnTop& extra : onTop) {
            const auto reader = Plugin::instance().create();
            reader->setIntAttribute("ioMethod", 2);  // mapped: a probe touches the header page only
            reader->setStringAttribute("debayer", "ADA_1_HW");
            reader->setStringAttribute("downScaleMode", name);
            if (extra.proxyFactor > 0) reader->setIntAttribute("proxyFactor", extra.proxyFactor);
            if (extra.anamorphFactor > 0) reader->setDoubleAttribute("anamorphFactor", extra.anamorphFactor);
            ASSERT_EQ(reader->getStringAttribute("downScaleMode"), downscaleModeName(mode).value_or("")) << name;
            bool succeeded = false;
            for (const int height : heights) {
                SCOPED_TRACE(name + " " + extra.name + ", active area " + std::to_string(width) + " x " +
                             std::to_string(height));
                auto& path = fileOf[{width, height}];
                if (path.empty()) path = sparseFile(files, width, height);
                const Outcome probed = probeOf(*reader, path);
                const bool probeRefused = !probed.error.empty();
                if (probeRefused || (!succeeded && probed.width * probed.height <= maxRenderedPixels)) {
                    EXPECT_EQ(decodeOf(*reader, path), probed);
                    (probeRefused ? refused : rendered) += 1;
                }
                succeeded = succeeded || !probeRefused;
            }
        }
    }
    // The table must hold both kinds, or it shows nothing.
    EXPECT_GT(refused, 500);
    EXPECT_GT(rendered, namedModes);
    RecordProperty("refused", refused);
}

// What the user sees for one of them: the render's own message, from the probe as from the decode.
TEST(ProbeMatchesDecode, ATwoKFrameFromTwoRowsIsRefusedByTheProbe)
{
    TempFiles files;
    const std::string path = sparseFile(files, 2880, 2);
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("downScaleMode", "TWO_K_1_78_FROM_2880PX");
    const std::string message = "output 2048x1152 from 4x2: scale outside 1/16..8";
    EXPECT_EQ(probeOf(*reader, path), (Outcome{"ARI: " + message, {"ERROR: ARI: " + message}}));
}

} // namespace
} // namespace ioari::test
