// A decode into planes the host maps over its own interleaved buffer (pixel step 3, padded rows)
// gives the samples of a decode into the reader's own planes, for every path of the reader, and a
// buffer used for one frame after another holds only the last one.
#include <cstdint>
#include <string>
#include <vector>

#include "ArriFixture.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

struct Interleaved {
    int width, height;
    std::size_t rowSamples;
    std::vector<std::uint16_t> samples;
};

// Three planes at step 3 over rows padded by 5 samples, each sample filled with `fill`.
Interleaved mapInterleaved(FrameBuffer& fb, int width, int height, FrameBuffer::DataType type, std::uint16_t fill)
{
    Interleaved buffer{width, height, std::size_t(width) * 3 + 5, {}};
    buffer.samples.assign(buffer.rowSamples * std::size_t(height), fill);
    auto* origin = reinterpret_cast<unsigned char*>(buffer.samples.data());
    fb.mapPlanar(width, height, {"R", "G", "B"}, type, FrameBuffer::TOPLEFT, {origin, origin + 2, origin + 4},
                 buffer.rowSamples * 2, 3);
    return buffer;
}

// Every sample of the planes against the interleaved buffer; the row padding untouched.
void expectSameSamples(const FrameBuffer& planes, const Interleaved& buffer, std::uint16_t fill)
{
    ASSERT_EQ(planes.width(), buffer.width);
    ASSERT_EQ(planes.height(), buffer.height);
    int c = 0;
    for (const FrameBuffer* plane = &planes; plane; plane = plane->nextPlane(), ++c)
        for (int y = 0; y < buffer.height; ++y)
            for (int x = 0; x < buffer.width; ++x)
                ASSERT_EQ(buffer.samples[std::size_t(y) * buffer.rowSamples + std::size_t(x) * 3 + std::size_t(c)],
                          plane->scanline<std::uint16_t>(y)[x])
                    << "channel " << c << " at " << x << "," << y;
    for (int y = 0; y < buffer.height; ++y)
        for (std::size_t i = std::size_t(buffer.width) * 3; i < buffer.rowSamples; ++i)
            ASSERT_EQ(buffer.samples[std::size_t(y) * buffer.rowSamples + i], fill) << "padding of row " << y;
}

TEST(MappedPlanes, EveryPathDecodesIntoTheHostsInterleavedBuffer)
{
    struct Case {
        const char* debayer;
        const char* colorSpace;
        FrameBuffer::DataType type;
    };
    const Case cases[] = {
        {"ADA_5_SW", "LogC_WideGamut", FrameBuffer::USHORT},
        {"ADA_1_HW", "Video_ITU709", FrameBuffer::USHORT},
        {"ADA_5_SW", "SceneLinear_Aces", FrameBuffer::HALF},
        {"fast", "LogC_WideGamut", FrameBuffer::USHORT},
    };
    TempFiles files;
    const std::string path = files.write("chart.ari", smallFields(66, 38));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.debayer) + " " + c.colorSpace);
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("debayer", c.debayer);
        reader->setStringAttribute("colorspace", c.colorSpace);
        FrameBuffer planes;
        reader->readImage(planes, path, {});
        FrameBuffer mapped;
        const Interleaved buffer = mapInterleaved(mapped, planes.width(), planes.height(), c.type, 0xBEEF);
        reader->readImage(mapped, path, {});
        EXPECT_TRUE(mapped.mapsCallerMemory());
        EXPECT_EQ(mapped.pixels(), reinterpret_cast<const unsigned char*>(buffer.samples.data()));
        expectSameSamples(planes, buffer, 0xBEEF);
    }
}

TEST(MappedPlanes, TheFastPathClearsWhatTheRasterDoesNotCoverInAReusedBuffer)
{
    // The second file's full area reaches past its raster: what lies outside must be zero, not
    // the first frame's samples left in the buffer.
    TempFiles files;
    auto inside = smallFields(64, 36);
    inside.fullArea = ArriRawMeta::SensorArea{0, 0, 80, 44};
    auto bigger = smallFields(80, 44);
    bigger.fullArea = ArriRawMeta::SensorArea{0, 0, 80, 44};
    const std::string first = files.write("bigger.ari", bigger);
    const std::string second = files.write("outside.ari", inside);
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", "fast");
    FrameBuffer expected;
    reader->readImage(expected, second, {});

    FrameBuffer mapped;
    const Interleaved buffer = mapInterleaved(mapped, 80, 44, FrameBuffer::USHORT, 0x5555);
    reader->readImage(mapped, first, {});
    reader->readImage(mapped, second, {});
    expectSameSamples(expected, buffer, 0x5555);

    FrameBuffer owned;
    reader->readImage(owned, first, {});
    reader->readImage(owned, second, {});
    for (const FrameBuffer *a = &owned, *b = &expected; a && b; a = a->nextPlane(), b = b->nextPlane())
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 80; ++x) ASSERT_EQ(a->scanline<std::uint16_t>(y)[x], b->scanline<std::uint16_t>(y)[x]);
}

} // namespace
} // namespace ioari::test
