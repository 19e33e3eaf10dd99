// Frame geometry: every named mode against sizes worked out independently from the rules
// (target widths, central aspect crops at an even offset, round_even heights), then proxy and
// anamorphic steps, and the decoder's final dimensions for a real file.
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "core/FrameGeometry.h"

namespace {

using namespace ArriRaw;

// Feeds active areas, modes, proxy factors and anamorphic factors to computeFrameGeometry and
// checks the crop, output size and bin divisor it fills in. The table test covers the named modes
// with proxy and anamorphic steps left at their defaults, and the next tests add those steps and
// the smallest areas. The fixture tests then go through a written file: its header fills the
// settings, setup hands them to the decoder, and getFinalDimensions reports the size. They also
// pin down which settings hold after a refused setup.
struct ModeCase {
    int mode;
    int activeWidth, activeHeight;
    // Position and size are relative to the active area. Mode 13 needs 3414 x 9 / 16 = 1920.4
    // rows, so 1920, and the centred offset of 139 is lowered to the even 138. Mode 42 crops the
    // width instead: 1612 x 16 / 9 gives 2866 columns, and the offset of 1 becomes 0. An even
    // offset keeps the crop on the same colour-filter phase as the active area.
    render::Rect crop;
    // For modes with a fixed aspect the height follows from the target width and the aspect, not
    // from the rounded crop. Mode 18 gives 1920 / 2.39 = 803.3, so 804, while scaling its 1078
    // cropped rows would give 802.8 and so 802. Modes without a crop scale the active height: mode
    // 20 gives 1920 x 3100 / 6560 = 907.3, so 908.
    int width, height;
};

// Active heights are made up per source width; sizes computed outside this code base.
const ModeCase modeCases[] = {
    {0, 3414, 2198, {0, 0, 3414, 2198}, 3414, 2198},
    {1, 2880, 1620, {0, 0, 2880, 1620}, 2880, 1620},
    {2, 2868, 1612, {0, 0, 2868, 1612}, 2868, 1612},
    {3, 2578, 2160, {0, 0, 2578, 2160}, 2578, 2160},
    {4, 6560, 3100, {0, 0, 6560, 3100}, 6560, 3100},
    {5, 5120, 2880, {0, 0, 5120, 2880}, 5120, 2880},
    {6, 4320, 2880, {0, 0, 4320, 2880}, 4320, 2880},
    {7, 3168, 1782, {0, 0, 3168, 1782}, 3168, 1782},
    {8, 3424, 2202, {0, 0, 3424, 2202}, 3424, 2202},
    {9, 2592, 2160, {0, 0, 2592, 2160}, 2592, 2160},
    {10, 3200, 1800, {0, 0, 3200, 1800}, 3200, 1800},
    {11, 1920, 1080, {0, 0, 1920, 1080}, 1920, 1080},
    {12, 2880, 1620, {0, 0, 2880, 1620}, 1024, 576},
    {13, 3414, 2198, {0, 138, 3414, 1920}, 1920, 1080},
    {14, 3414, 2198, {0, 176, 3414, 1846}, 1920, 1038},
    {15, 3414, 2198, {0, 384, 3414, 1428}, 1920, 804},
    {16, 2880, 1620, {0, 0, 2880, 1620}, 1920, 1080},
    {17, 2880, 1620, {0, 206, 2880, 1206}, 1920, 804},
    {18, 2578, 2160, {0, 540, 2578, 1078}, 1920, 804},
    {19, 2880, 1620, {0, 0, 2880, 1620}, 1920, 1080},
    {20, 6560, 3100, {0, 0, 6560, 3100}, 1920, 908},
    {21, 6560, 3100, {0, 178, 6560, 2744}, 1920, 804},
    {22, 6560, 3100, {412, 0, 5736, 3100}, 1920, 1038},
    {23, 6560, 3100, {524, 0, 5512, 3100}, 1920, 1080},
    {24, 5120, 2880, {0, 0, 5120, 2880}, 1920, 1080},
    {25, 5120, 2880, {0, 368, 5120, 2142}, 1920, 804},
    {26, 5120, 2880, {0, 56, 5120, 2768}, 1920, 1038},
    {27, 5120, 2880, {0, 0, 5120, 2880}, 1920, 1080},
    {28, 4320, 2880, {0, 0, 4320, 2880}, 1920, 1280},
    {29, 4320, 2880, {0, 536, 4320, 1808}, 1920, 804},
    {30, 4320, 2880, {0, 272, 4320, 2336}, 1920, 1038},
    {31, 4320, 2880, {0, 224, 4320, 2430}, 1920, 1080},
    {32, 3168, 1782, {0, 0, 3168, 1782}, 1920, 1080},
    {33, 3200, 1800, {0, 0, 3200, 1800}, 1920, 1080},
    {34, 1920, 1080, {0, 0, 1920, 1080}, 1920, 1080},
    {35, 3414, 2198, {0, 138, 3414, 1920}, 2048, 1152},
    {36, 3414, 2198, {0, 176, 3414, 1846}, 1998, 1080},
    {37, 3414, 2198, {0, 176, 3414, 1846}, 2048, 1108},
    {38, 3414, 2198, {0, 384, 3414, 1428}, 2048, 856},
    {39, 2880, 1620, {0, 0, 2880, 1620}, 2048, 1152},
    {40, 2868, 1612, {0, 0, 2868, 1612}, 2048, 1152},
    {41, 2880, 1620, {0, 0, 2880, 1620}, 2048, 1152},
    {42, 2868, 1612, {0, 0, 2866, 1612}, 2048, 1152},
    {43, 2880, 1620, {0, 206, 2880, 1206}, 2048, 856},
    {44, 2880, 1620, {0, 32, 2880, 1556}, 1998, 1080},
    {45, 2578, 2160, {0, 540, 2578, 1078}, 2048, 856},
    {46, 6560, 3100, {0, 0, 6560, 3100}, 2048, 968},
    {47, 6560, 3100, {0, 178, 6560, 2744}, 2048, 856},
    {48, 6560, 3100, {412, 0, 5736, 3100}, 2048, 1108},
    {49, 6560, 3100, {412, 0, 5736, 3100}, 1998, 1080},
    {50, 6560, 3100, {524, 0, 5512, 3100}, 2048, 1152},
    {51, 5120, 2880, {0, 0, 5120, 2880}, 2048, 1152},
    {52, 5120, 2880, {0, 368, 5120, 2142}, 2048, 856},
    {53, 5120, 2880, {0, 56, 5120, 2768}, 2048, 1108},
    {54, 5120, 2880, {0, 56, 5120, 2768}, 1998, 1080},
    {55, 5120, 2880, {0, 0, 5120, 2880}, 2048, 1152},
    {56, 4320, 2880, {0, 0, 4320, 2880}, 2048, 1366},
    {57, 4320, 2880, {0, 536, 4320, 1808}, 2048, 856},
    {58, 4320, 2880, {0, 272, 4320, 2336}, 2048, 1108},
    {59, 4320, 2880, {0, 272, 4320, 2336}, 1998, 1080},
    {60, 4320, 2880, {0, 224, 4320, 2430}, 2048, 1152},
    {61, 3168, 1782, {0, 0, 3168, 1782}, 2048, 1152},
    {62, 3200, 1800, {0, 0, 3200, 1800}, 2048, 1152},
    {63, 3414, 2198, {0, 176, 3414, 1846}, 3840, 2076},
    {64, 3414, 2198, {0, 384, 3414, 1428}, 3840, 1606},
    {65, 2880, 1620, {0, 206, 2880, 1206}, 3840, 1606},
    {66, 2578, 2160, {0, 540, 2578, 1078}, 3840, 1606},
    {67, 2880, 1620, {0, 0, 2880, 1620}, 3840, 2160},
    {68, 6560, 3100, {0, 0, 6560, 3100}, 3840, 1814},
    {69, 6560, 3100, {0, 178, 6560, 2744}, 3840, 1606},
    {70, 6560, 3100, {412, 0, 5736, 3100}, 3840, 2076},
    {71, 6560, 3100, {524, 0, 5512, 3100}, 3840, 2160},
    {72, 5120, 2880, {0, 0, 5120, 2880}, 3840, 2160},
    {73, 5120, 2880, {0, 368, 5120, 2142}, 3840, 1606},
    {74, 5120, 2880, {0, 56, 5120, 2768}, 3840, 2076},
    {75, 5120, 2880, {0, 0, 5120, 2880}, 3840, 2160},
    {76, 4320, 2880, {0, 0, 4320, 2880}, 3840, 2560},
    {77, 4320, 2880, {0, 536, 4320, 1808}, 3840, 1606},
    {78, 4320, 2880, {0, 272, 4320, 2336}, 3840, 2076},
    {79, 4320, 2880, {0, 224, 4320, 2430}, 3840, 2160},
    {80, 3168, 1782, {0, 0, 3168, 1782}, 3840, 2160},
    {81, 3200, 1800, {0, 0, 3200, 1800}, 3840, 2160},
    {82, 3414, 2198, {0, 138, 3414, 1920}, 3840, 2160},
    {83, 3414, 2198, {0, 138, 3414, 1920}, 4096, 2304},
    {84, 3414, 2198, {0, 176, 3414, 1846}, 3996, 2160},
    {85, 3414, 2198, {0, 176, 3414, 1846}, 4096, 2214},
    {86, 3414, 2198, {0, 384, 3414, 1428}, 4096, 1714},
    {87, 2880, 1620, {0, 0, 2880, 1620}, 3840, 2160},
    {88, 2880, 1620, {0, 32, 2880, 1556}, 3996, 2160},
    {89, 2880, 1620, {0, 206, 2880, 1206}, 4096, 1714},
    {90, 2578, 2160, {0, 540, 2578, 1078}, 4096, 1714},
    {91, 2880, 1620, {0, 0, 2880, 1620}, 4096, 2304},
    {92, 6560, 3100, {0, 0, 6560, 3100}, 4096, 1936},
    {93, 6560, 3100, {0, 178, 6560, 2744}, 4096, 1714},
    {94, 6560, 3100, {412, 0, 5736, 3100}, 4096, 2214},
    {95, 6560, 3100, {412, 0, 5736, 3100}, 3996, 2160},
    {96, 6560, 3100, {524, 0, 5512, 3100}, 4096, 2304},
    {97, 5120, 2880, {0, 0, 5120, 2880}, 4096, 2304},
    {98, 5120, 2880, {0, 368, 5120, 2142}, 4096, 1714},
    {99, 5120, 2880, {0, 56, 5120, 2768}, 4096, 2214},
    {100, 5120, 2880, {0, 56, 5120, 2768}, 3996, 2160},
    {101, 5120, 2880, {0, 0, 5120, 2880}, 4096, 2304},
    {102, 4320, 2880, {0, 0, 4320, 2880}, 4096, 2730},
    {103, 4320, 2880, {0, 536, 4320, 1808}, 4096, 1714},
    {104, 4320, 2880, {0, 272, 4320, 2336}, 4096, 2214},
    {105, 4320, 2880, {0, 272, 4320, 2336}, 3996, 2160},
    {106, 4320, 2880, {0, 224, 4320, 2430}, 4096, 2304},
    {107, 3168, 1782, {0, 0, 3168, 1782}, 4096, 2304},
    {108, 3200, 1800, {0, 0, 3200, 1800}, 4096, 2304},
};

TEST(Geometry, EveryNamedModeMatchesTheRule) {
    // Modes 0 to 108, one row each. A new named mode needs a row here and a new count.
    ASSERT_EQ(std::size(modeCases), 109u);
    for (const ModeCase& c : modeCases) {
        // Only the active size and mode are set, so the proxy and anamorphic members keep their
        // defaults, and the divisor checked below must be 1.
        core::GeometryRequest request;
        request.activeWidth = c.activeWidth;
        request.activeHeight = c.activeHeight;
        request.downscaleMode = c.mode;
        core::FrameGeometry g;
        ASSERT_FALSE(core::computeFrameGeometry(request, g).isError()) << c.mode;
        // The mode's text is used only to label failures.
        const char* name = ArriRawUtils::getDownscaleModeAsText(DownscaleMode(c.mode));
        EXPECT_EQ(g.width, c.width) << name;
        EXPECT_EQ(g.height, c.height) << name;
        EXPECT_EQ(g.crop.x, c.crop.x) << name;
        EXPECT_EQ(g.crop.y, c.crop.y) << name;
        EXPECT_EQ(g.crop.width, c.crop.width) << name;
        EXPECT_EQ(g.crop.height, c.crop.height) << name;
        EXPECT_EQ(g.proxyDivisor, 1) << name;
        // The same mode on an active area one pixel pair wider is refused.
        request.activeWidth += 2;
        EXPECT_TRUE(core::computeFrameGeometry(request, g).isError()) << name;
        // g still holds the good result of the first call, so a width of 0 shows that a refused
        // request clears it rather than leaving a stale size behind.
        EXPECT_EQ(g.width, 0) << name;
    }
}

// Proxy factor 2 bins by 2 and factor 3 bins by 4, not by 3. The anamorphic factor then multiplies
// only the width: 2880 / 4 = 720, and 720 x 1.3 = 936, while 1620 / 4 = 405 rows become 406. For a
// scaling mode the divisor applies to the target size, so 1920 x 1080 at factor 2 becomes 960 x
// 540.
TEST(Geometry, ProxyAndAnamorphicSteps) {
    struct Case {
        int mode;
        bool proxy;
        int factor;
        double anamorph;
        int width, height, divisor;
    } cases[] = {
        {NATIVE_2880PX, true, 2, 1.0, 1440, 810, 2},
        {NATIVE_2880PX, true, 3, 1.0, 720, 406, 4},  // 405 rows binned, made even
        {NATIVE_2880PX, false, 3, 1.0, 2880, 1620, 1},  // a factor alone turns nothing on
        {19 /* HD_FROM_2880PX */, true, 2, 1.0, 960, 540, 2},
        {NATIVE_2880PX, false, 2, 2.0, 5760, 1620, 1},
        {NATIVE_2880PX, false, 2, 1.3, 3744, 1620, 1},
        {NATIVE_2880PX, false, 2, 0.5, 1440, 1620, 1},
        {NATIVE_2880PX, true, 3, 1.3, 936, 406, 4},
        {NATIVE_ACTIVE, false, 2, 1.25, 3600, 1620, 1},
    };
    for (const Case& c : cases) {
        // Aggregate initialisation, so the values must stay in the member order of
        // GeometryRequest.
        core::GeometryRequest request{2880, 1620, c.mode, c.proxy, c.factor, c.anamorph};
        core::FrameGeometry g;
        ASSERT_FALSE(core::computeFrameGeometry(request, g).isError());
        EXPECT_EQ(g.width, c.width) << c.mode << " proxy " << c.proxy << "/" << c.factor << " x" << c.anamorph;
        EXPECT_EQ(g.height, c.height) << c.mode << " proxy " << c.proxy << "/" << c.factor << " x" << c.anamorph;
        EXPECT_EQ(g.proxyDivisor, c.divisor);
    }
}

TEST(Geometry, TinyAreasNeverRenderToNothing) {
    // Several reductions meet here: factor 3 asks for a bin of 4, which does not fit into two
    // pixels, so the divisor drops to 2. One bin is left, the factor 0.5 halves its width again,
    // and both sides are then raised to the smallest even size, 2.
    core::GeometryRequest request{2, 2, NATIVE_ACTIVE, true, 3, 0.5};
    core::FrameGeometry g;
    ASSERT_FALSE(core::computeFrameGeometry(request, g).isError());
    EXPECT_EQ(g.width, 2);
    EXPECT_EQ(g.height, 2);
    EXPECT_EQ(g.proxyDivisor, 2) << "a 2 x 2 area holds one 2 x 2 bin, not a 4 x 4 one";
    // Four rows are just enough for a 4 x 4 bin, so the full divisor of factor 3 is kept.
    request = {8, 4, NATIVE_ACTIVE, true, 3, 1.0};
    ASSERT_FALSE(core::computeFrameGeometry(request, g).isError());
    EXPECT_EQ(g.proxyDivisor, 4);
    // An odd value lies midway between two even ones and goes up: 3 becomes 4, as 405 becomes 406
    // in the proxy cases. Other values go to the nearest even number.
    EXPECT_EQ(core::roundEven(3.0), 4);
    EXPECT_EQ(core::roundEven(2.9), 2);
    EXPECT_EQ(core::roundEven(1037.8), 1038);
}

// Makes a file, its metadata and settings afresh for each test, but leaves the decoder without a
// setup so that a test can check that state first.
class GeometryFinalDimensions : public testing::Test {
protected:
    void SetUp() override {
        auto fileFields = coretest::smallFields(2880, 4);
        // The active area has two of the four raster rows, so a result based on the whole raster
        // would show a height of 4 instead of 2.
        fileFields.activeArea = ArriRawMeta::SensorArea{0, 0, 2880, 2};
        // A squeeze other than 1 makes the header's value visible in the output: 2880 x 2 = 5760.
        fileFields.lensSqueeze = 2.0f;
        file = coretest::smallFile(fileFields);
        // readError gives an empty text on success, and a failure therefore prints its reason. The
        // settings can be filled only after this read has succeeded.
        ASSERT_EQ(coretest::readError(file, metadata), "");
        ASSERT_FALSE(settings.setFromFileHeader(metadata).isError());
    }
    std::vector<std::uint8_t> file;
    RawImageMetadata metadata;
    ArriRawDecoderSettings settings;
    ArriRawImageDecoder decoder;
};

TEST_F(GeometryFinalDimensions, FollowTheSettingsInForce) {
    ASSERT_FALSE(decoder.setup(settings).isError());
    // Starts from -1, a size that no result can have, to show that both outputs were written.
    int w = -1, h = -1;
    // The size passed in is that of the full raster, 2880 x 4, although the result comes from the
    // active area.
    ASSERT_FALSE(decoder.getFinalDimensions(2880, 4, w, h).isError());
    EXPECT_EQ(w, 5760);  // the file's squeeze of 2
    EXPECT_EQ(h, 2);
    ASSERT_FALSE(settings.setDownscaleMode(DownscaleMode(19)).isError());  // HD_FROM_2880PX
    // Without this reset the squeeze of 2 from the header would still apply and double the width
    // to 3840.
    ASSERT_FALSE(settings.setAnamorphFactor(1.0).isError());
    ASSERT_FALSE(decoder.setup(settings).isError());
    ASSERT_FALSE(decoder.getFinalDimensions(2880, 4, w, h).isError());
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 2);  // 1920 * 2 / 2880 rounds to 2 at the least
}

TEST_F(GeometryFinalDimensions, AlwaysWriteBothOutputs) {
    int w = -1, h = -1;
    EXPECT_STREQ(decoder.getFinalDimensions(2880, 4, w, h).message(), "decoder is not set up");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    ASSERT_FALSE(decoder.setup(settings).isError());
    // Set back to -1, since the zeros from the first refusal would otherwise satisfy the checks
    // after the second.
    w = h = -1;
    // The width is even and only two pixels off: the size must match the set-up file exactly.
    EXPECT_STREQ(decoder.getFinalDimensions(2878, 4, w, h).message(),
                 "image size 2878 x 4 is not the 2880 x 4 of the file the decoder was set up for");
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

// A 2K frame from two rows is an up-scale of 512 that the renderer refuses: set-up refuses it
// first, with the renderer's message, and the settings of the set-up before stay in force.
TEST_F(GeometryFinalDimensions, SetupRefusesWhatTheRenderWouldRefuse) {
    ASSERT_FALSE(decoder.setup(settings).isError());
    // Works on a copy, so the settings used for the first setup stay as they are.
    ArriRawDecoderSettings unrenderable = settings;
    ASSERT_FALSE(unrenderable.setDownscaleMode(DownscaleMode(41)).isError());  // TWO_K_1_78_FROM_2880PX
    // Keeps the width in the expected message at 2048, where the file's squeeze of 2 would make it
    // 4096.
    ASSERT_FALSE(unrenderable.setAnamorphFactor(1.0).isError());
    // The 4x2 is the crop to 16:9: two rows x 16 / 9 = 3.6 columns, made 4. The scale is then 2048
    // / 4 = 512 across and 1152 / 2 = 576 down, against a limit of 8.
    EXPECT_STREQ(decoder.setup(unrenderable).message(), "output 2048x1152 from 4x2: scale outside 1/16..8");
    int w = -1, h = -1;
    ASSERT_FALSE(decoder.getFinalDimensions(2880, 4, w, h).isError());
    // Still the native width times the squeeze, so the refused setup replaced nothing.
    EXPECT_EQ(w, 5760);
    EXPECT_EQ(h, 2);
}

TEST_F(GeometryFinalDimensions, SetupNeedsSettingsMadeFromAFile) {
    EXPECT_STREQ(decoder.setup(ArriRawDecoderSettings()).message(),
                 "decoder settings must be filled by setFromFileHeader first");
    ArriRawDecoderSettings out;
    // The refused setup before this must not count as one: getSetup keeps failing until a setup
    // succeeds.
    EXPECT_TRUE(decoder.getSetup(out).isError());
    ASSERT_FALSE(decoder.setup(settings).isError());
    ASSERT_FALSE(decoder.getSetup(out).isError());
    // The settings handed back carry what came from the header: the squeeze of 2 and the native
    // mode for 2880 columns.
    EXPECT_EQ(out.getAnamorphFactor(), 2.0);
    EXPECT_EQ(out.getDownscaleMode(), NATIVE_2880PX);
}

} // namespace
