// Probe and decode through the real plug-in on synthetic files: sizes, sample types, pixel
// aspect ratio, orientation, and that probe and decode agree.
#include <cmath>
#include <optional>
#include <string>

#include "ArriFixture.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// Checks the reader end to end on small synthetic ARRIRAW files, comparing what getImageInfo
// promises and what readImage delivers with literal expected values. Most tests walk a table: a
// case is written to a temporary file, attributes are set on a reader made by the plug-in, and
// then the calls are made. Attributes must be set before the calls they are meant to affect.
// Results are read from the probe's record and its metadata, and from the decoded planes, which
// form a linked list.
struct SizeCase {
    const char* title;
    ArriRaw::ArriFileFields fileFields;
    // Runs on the reader after the test has chosen a debayer mode and before the probe, so the
    // probe and the decode see the same settings.
    std::function<void(KelFB::FrameBufferIO&)> settings;
    int width, height;
    float pixelAspect;
};

// The expected sizes follow from the file's. A reader factor of 1.5 turns 64 columns into 96 and
// leaves square pixels. Proxy factor 1 halves 64x36 to 32x18; factor 3 gives 16 columns and, for a
// quarter of 36 rows, 10 instead of 9. The mode from 2880 to 1920 scales 16 rows to 10.67, and 10
// is expected again: the heights in this table are all even.
std::vector<SizeCase> sizeCases()
{
    auto squeezed = smallFields();
    squeezed.lensSqueeze = 2.0f;
    auto sensor2880 = smallFields(2880, 16);
    // The test calls the settings of a case without checking them, and calling an empty
    // std::function throws, so a case with nothing to set still needs a callable.
    const auto none = [](KelFB::FrameBufferIO&) {};
    return {
        {"defaults", smallFields(), none, 64, 36, 1.0f},
        {"the file's squeeze is the pixel aspect ratio", squeezed, none, 64, 36, 2.0f},
        {"a reader factor replaces it and stretches the image", squeezed,
         [](KelFB::FrameBufferIO& r) { r.setDoubleAttribute("anamorphFactor", 1.5); }, 96, 36, 1.0f},
        {"proxy on without a factor halves", smallFields(), [](KelFB::FrameBufferIO& r) { r.setIntAttribute("proxyFactor", 1); },
         32, 18, 1.0f},
        {"proxy factor 3 quarters", smallFields(), [](KelFB::FrameBufferIO& r) { r.setIntAttribute("proxyFactor", 3); },
         16, 10, 1.0f},
        {"proxy 0 is off", smallFields(), [](KelFB::FrameBufferIO& r) { r.setIntAttribute("proxyFactor", 0); }, 64, 36, 1.0f},
        {"a named down-scale mode", sensor2880,
         [](KelFB::FrameBufferIO& r) { r.setStringAttribute("downScaleMode", "HD_FROM_2880PX"); }, 1920, 10, 1.0f},
        {"a mode for another sensor width is refused by the decoder", smallFields(),
         [](KelFB::FrameBufferIO& r) { r.setStringAttribute("downScaleMode", "HD_FROM_2880PX"); }, 64, 36, 1.0f},
    };
}

TEST(ProbeAndDecode, ProbeAndDecodeAgreeOnTheSize)
{
    TempFiles files;
    for (const auto& c : sizeCases()) {
        SCOPED_TRACE(c.title);
        const std::string path = files.write("size.ari", c.fileFields);
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("debayer", "ADA_1_HW");
        c.settings(*reader);
        KelFB::FBInfo info;
        reader->getImageInfo(path, info);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.height, c.height);
        EXPECT_EQ(info.numChannels, 3);
        EXPECT_EQ(info.dataType, FrameBuffer::USHORT);
        EXPECT_EQ(info.pixelAspect, c.pixelAspect);
        // The probe gives the ratio both as a field and through its metadata, and the two have to
        // agree.
        EXPECT_EQ(info.metadata.pixelAspectRatio(), c.pixelAspect);

        FrameBuffer fb;
        reader->readImage(fb, path, {});
        ASSERT_EQ(fb.numPlanes(), 3);
        EXPECT_EQ(fb.width(), c.width);
        EXPECT_EQ(fb.height(), c.height);
        EXPECT_EQ(fb.pixelAspectRatio(), c.pixelAspect);
        // The attribute comes back as a pointer, so the fatal check has to stand before the value
        // is read.
        const auto* ratio = fb.attribute<float>("PixelAspectRatio");
        ASSERT_NE(ratio, nullptr);
        EXPECT_EQ(ratio->value(), c.pixelAspect);
    }
}

// The reader's default down-scale mode is the native mode of the usable active area, the one
// the decoder takes from the header: an odd stored width is trimmed, an area that leaves the
// raster counts as the raster.
TEST(ProbeAndDecode, TheDefaultDownscaleModeIsTheNativeModeOfTheUsableActiveArea)
{
    struct Case {
        const char* title;
        int width, height;
        std::optional<ArriRawMeta::SensorArea> area;
        const char* mode;
    };
    // A SensorArea is left, top, width, height. The second case's area ends at column 1 + 2881 =
    // 2882 of 2884, so it lies on the raster and loses just its odd column, giving 2880. The third
    // asks for 32 rows where 16 are stored, so its 2880 columns do not count and the stored 3424
    // choose the mode.
    const Case cases[] = {
        {"a native width", 2880, 16, std::nullopt, "NATIVE_2880PX"},
        {"an odd stored width, trimmed", 2884, 16, ArriRawMeta::SensorArea{1, 0, 2881, 16}, "NATIVE_2880PX"},
        {"an area outside the raster", 3424, 16, ArriRawMeta::SensorArea{0, 0, 2880, 32}, "NATIVE_3424PX"},
        {"a width no named mode has", 64, 36, std::nullopt, "NATIVE_ACTIVE"},
    };
    TempFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto fileFields = smallFields(c.width, c.height);
        fileFields.activeArea = c.area;
        const std::string path = files.write("native.ari", fileFields);
        const auto reader = Plugin::instance().create();
        // downScaleMode stays unset, so the attribute read after the decode shows the default
        // choice.
        reader->setStringAttribute("debayer", "ADA_1_HW");
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        const auto* mode = fb.attribute<std::string>("ARRI-Decoder/DownscaleMode");
        ASSERT_NE(mode, nullptr);
        EXPECT_EQ(mode->value(), c.mode);
    }
}

TEST(ProbeAndDecode, AcesGivesHalfFloatsAndEveryOtherSpaceSixteenBits)
{
    TempFiles files;
    const std::string path = files.write("types.ari", smallFields());
    // The pairs hold a colour space and the sample type expected from both the probe and the
    // decode.
    const std::pair<const char*, FrameBuffer::DataType> cases[] = {
        {"SceneLinear_Aces", FrameBuffer::HALF}, {"LogC_WideGamut", FrameBuffer::USHORT},
        {"Video_ITU2020", FrameBuffer::USHORT}, {"Video_DCI_D60", FrameBuffer::USHORT},
        {"Video_DCI_D65", FrameBuffer::USHORT}, {"SceneLinear_WideGamut", FrameBuffer::USHORT}};
    for (const auto& [space, type] : cases) {
        const auto reader = Plugin::instance().create();
        reader->setStringAttribute("colorspace", space);
        reader->setStringAttribute("debayer", "ADA_1_HW");
        KelFB::FBInfo info;
        reader->getImageInfo(path, info);
        EXPECT_EQ(info.dataType, type) << space;
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        // The probe states one type for the whole image, so each plane of the list has to carry
        // it.
        for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) EXPECT_EQ(plane->dataType(), type) << space;
        EXPECT_EQ(fb.channelName(), "R");
        EXPECT_EQ(fb.nextPlane()->channelName(), "G");
        EXPECT_EQ(fb.nextPlane()->nextPlane()->channelName(), "B");
    }
}

TEST(ProbeAndDecode, TheFlipGivesTheOrientationOfEveryPlane)
{
    TempFiles files;
    // Values above 3 fall back to TOPLEFT and are not masked to their low bits: 7 & 3 is 3, which
    // would give BOTTOMRIGHT.
    const std::pair<std::uint32_t, FrameBuffer::Orientation> cases[] = {
        {0, FrameBuffer::TOPLEFT}, {1, FrameBuffer::TOPRIGHT}, {2, FrameBuffer::NATURAL},
        {3, FrameBuffer::BOTTOMRIGHT}, {7, FrameBuffer::TOPLEFT}, {0xFFFFFFFFu, FrameBuffer::TOPLEFT}};
    // One reader serves all the flips, so an orientation kept from the previous file would fail
    // the next case.
    const auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", "ADA_1_HW");
    for (const auto& [flip, orientation] : cases) {
        auto fileFields = smallFields();
        fileFields.flip = flip;
        const std::string path = files.write("flip.ari", fileFields);
        KelFB::FBInfo info;
        reader->getImageInfo(path, info);
        EXPECT_EQ(info.orientation, orientation) << "flip " << flip;
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
            EXPECT_EQ(plane->orientation(), orientation) << "flip " << flip;
    }
}

TEST(ProbeAndDecode, ADecodedFrameCarriesPixelsAndTheHeaderAttributes)
{
    TempFiles files;
    const std::string path = files.write("pixels.ari", smallFields(), ArriRaw::Scene::Gradient);
    const auto reader = Plugin::instance().create();
    FrameBuffer fb;
    reader->readImage(fb, path, {});
    // A left-to-right ramp: the right edge is brighter than the left in every plane.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) {
        // Row 18 lies in the middle of 36, and columns 2 and 61 are equally far from the two edges
        // of a 64-pixel row.
        const auto* row = plane->scanline<std::uint16_t>(18);
        EXPECT_LT(row[2], row[61]) << plane->channelName();
    }
    ASSERT_NE(fb.attribute<std::string>("ARRI-Camera/CameraType"), nullptr);
    ASSERT_NE(fb.attribute<int>("ARRI-Content/Version"), nullptr);
}

TEST(ProbeAndDecode, TheAutomaticDownscaleModeFollowsTheActiveWidth)
{
    TempFiles files;
    const auto reader = Plugin::instance().create();
    KelFB::FBInfo info;
    reader->getImageInfo(files.write("native.ari", smallFields(2880, 16)), info);
    const auto* mode = info.metadata.attribute<std::string>("ARRI-Decoder/DownscaleMode");
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->value(), "NATIVE_2880PX");
    EXPECT_EQ(info.width, 2880);

    // The stored width stays 2880 and just the active area shrinks, so a mode taken from the
    // raster would still be NATIVE_2880PX.
    auto narrowActive = smallFields(2880, 16);
    narrowActive.activeArea = ArriRawMeta::SensorArea{0, 0, 1920, 16};
    KelFB::FBInfo narrow;
    reader->getImageInfo(files.write("native1920.ari", narrowActive), narrow);
    EXPECT_EQ(narrow.metadata.attribute<std::string>("ARRI-Decoder/DownscaleMode")->value(), "NATIVE_1920PX");
    EXPECT_EQ(narrow.width, 1920);
}

TEST(ProbeAndDecode, TheDecoderGetsTheReadersThreadCount)
{
    TempFiles files;
    const std::string path = files.write("threads.ari", smallFields());
    // The thread count is a start-up option only; the child keeps IOARI_ARGS away from the others.
    const ChildOutput child = runInChild([&] {
        setenv("IOARI_ARGS", "--threads=3", 1);
        const auto reader = Plugin::instance().create();
        KelFB::FBInfo info;
        reader->getImageInfo(path, info);
        // The parent gets the value as a line on the child's stdout; std::endl flushes it before
        // the child ends.
        std::cout << info.metadata.attribute<int>("ARRI-Decoder/NumCPUs")->value() << std::endl;
    });
    EXPECT_EQ(child.status, 0);
    EXPECT_EQ(child.out, std::vector<std::string>{"3"});
}

} // namespace
} // namespace ioari::test
