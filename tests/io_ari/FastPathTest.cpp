// The "fast" debayer: the full image area, 16-bit, demosaiced from the stored values.
#include <random>

#include "ArriFixture.h"
#include "IOari.h"
#include "KelFB/FBInfo.h"
#include "KelFB/FrameBuffer.h"
#include "KelFB/IOException.h"
#include "PluginFixture.h"

namespace ioari::test {
namespace {

using KelFB::FrameBuffer;

// The values double as plane numbers: planes[site] and codeOf[siteAt(...)] rely on red, green,
// blue being 0, 1, 2.
enum Site { RedSite, GreenSite, BlueSite };

// The colour filter of stored pixel (x, y): G R / B G, or G B / R G for the blue-green cameras.
Site siteAt(int x, int y, bool blueGreen)
{
    if ((x + y) % 2 == 0) return GreenSite;
    // Off the green diagonal the row decides, and blueGreen swaps the answer. Pixel (1, 0) is red
    // normally and blue for a blue-green camera; (0, 1) is the other way round.
    return ((y % 2 == 0) != blueGreen) ? RedSite : BlueSite;
}

// Type 4 codes are already 16-bit. A 12-bit code is shifted up and its top four bits fill the gap,
// so the range's ends meet: 4095 gives 65520 | 15 = 65535, and 1000 gives 16000 | 3 = 16003.
std::uint16_t to16(std::uint16_t code, int dataType) { return dataType == 4 ? code : static_cast<std::uint16_t>(code << 4 | code >> 8); }

// The callback gets raster coordinates, row by row from the top left. A callback that draws random
// numbers therefore fills the image in the same order on each run with the same seed.
ArriRaw::MosaicImage mosaic(int width, int height, const std::function<std::uint16_t(int, int)>& code)
{
    ArriRaw::MosaicImage m;
    m.width = width;
    m.height = height;
    // The codes need their room before at() writes to them. The cast makes the product a size_t
    // rather than an int.
    m.codes.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) m.at(x, y) = code(x, y);
    return m;
}

FrameBuffer::Orientation noFlip = FrameBuffer::TOPLEFT;

// A reader of this build's plug-in set to the fast debayer.
Plugin::Reader fastReader()
{
    auto reader = Plugin::instance().create();
    reader->setStringAttribute("debayer", "fast");
    return reader;
}

struct FastCase {
    int dataType;
    // The tests treat a name other than ALEXA as a blue-green camera, which swaps red and blue in
    // siteAt().
    const char* camera;
    // Offset and size within the 38 x 22 raster; the size is also the expected frame size. The
    // last case is the single pixel in the raster's bottom right corner.
    ArriRawMeta::SensorArea full;
};

// Odd area offsets shift the colour-filter phase; odd raster widths make the 12-bit stream cross
// words at every row start.
const FastCase fastCases[] = {
    {1, "ALEXA", {0, 0, 38, 22}}, {2, "ALEXA", {0, 0, 38, 22}}, {4, "ALEXA", {0, 0, 38, 22}},
    {1, "ALEXA65", {0, 0, 38, 22}}, {1, "ALEXALF", {3, 1, 31, 17}}, {1, "ALEXA", {1, 3, 36, 19}},
    {4, "ALEXA65", {5, 2, 30, 20}}, {2, "ALEXA", {37, 21, 1, 1}},
};

// Checks each pixel only in the plane of its own filter colour, where the stored code must come
// through scaled but otherwise unchanged. The other two planes hold interpolated values there and
// are left to the next test.
TEST(FastPath, OwnColorSamplesAreTheStoredValuesScaledToSixteenBits)
{
    TempFiles files;
    std::mt19937 random(7);
    for (const auto& c : fastCases) {
        SCOPED_TRACE(std::to_string(c.dataType) + " " + c.camera + " area at " + std::to_string(c.full.X) + "," +
                     std::to_string(c.full.Y));
        // Limits the random codes to what the data type holds: 16 bits for type 4, 12 bits for the
        // others.
        const int maxCode = c.dataType == 4 ? 65535 : 4095;
        std::uniform_int_distribution<int> codes(0, maxCode);
        const auto stored = mosaic(38, 22, [&](int, int) { return static_cast<std::uint16_t>(codes(random)); });
        auto fileFields = smallFields(38, 22);
        fileFields.dataType = c.dataType;
        fileFields.cameraType = c.camera;
        fileFields.fullArea = c.full;
        const std::string path = files.write("fast.ari", ArriRaw::makeArriFile(fileFields, stored));

        const auto reader = fastReader();
        reader->setStringAttribute("colorspace", "ACES");  // the fast path is 16-bit all the same
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        ASSERT_EQ(fb.numPlanes(), 3);
        EXPECT_EQ(fb.width(), static_cast<int>(c.full.Width));
        EXPECT_EQ(fb.height(), static_cast<int>(c.full.Height));
        // The frame is itself the first plane and the others hang off it as a chain. The check for
        // three planes above has to come first, or these steps could follow a null link.
        const FrameBuffer* planes[3] = {&fb, fb.nextPlane(), fb.nextPlane()->nextPlane()};
        const bool blueGreen = std::string(c.camera) != "ALEXA";
        int mismatches = 0;
        for (int j = 0; j < fb.height(); ++j)
            for (int i = 0; i < fb.width(); ++i) {
                // The filter phase belongs to the raster, so the area's offset is added before
                // asking for the site. For ALEXA65 at 5,2 the first output pixel is raster (5, 2):
                // an odd sum on an even row, hence blue.
                const int x = static_cast<int>(c.full.X) + i, y = static_cast<int>(c.full.Y) + j;
                const Site site = siteAt(x, y, blueGreen);
                const auto* plane = planes[site];
                EXPECT_EQ(plane->dataType(), FrameBuffer::USHORT);
                // The row start is found with scanlineSize() before the cast to 16 bits, so
                // padding at the end of a row does not shift the pixels read.
                const std::uint16_t value =
                    reinterpret_cast<const std::uint16_t*>(plane->pixels() + plane->scanlineSize() * j)[i];
                // The count goes up only on a mismatch, and only the first four are printed; the
                // check after the loops still gives the total.
                if (value != to16(stored.at(x, y), c.dataType) && ++mismatches < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << value << " for code " << stored.at(x, y);
            }
        EXPECT_EQ(mismatches, 0);
        EXPECT_EQ(fb.orientation(), noFlip);
        EXPECT_NE(fb.attribute<std::string>("ARRI-Decoder/ColorSpace"), nullptr);
    }
}

// A sample mixed with another colour's neighbours would differ from its plane's constant, so this
// catches wrong interpolation without a reference demosaic.
TEST(FastPath, InterpolatedSamplesComeFromTheRightColor)
{
    // Each colour a constant: a correct demosaic gives three constant planes, edges included.
    TempFiles files;
    for (const char* camera : {"ALEXA", "ALEXA65"}) {
        const bool blueGreen = std::string(camera) != "ALEXA";
        const std::uint16_t codeOf[3] = {1000, 2000, 3000};
        const auto stored = mosaic(20, 14, [&](int x, int y) { return codeOf[siteAt(x, y, blueGreen)]; });
        auto fileFields = smallFields(20, 14);
        fileFields.cameraType = camera;
        // The odd start row matters: output (1, 0) is raster (2, 1), blue on an ALEXA, but would
        // pass for red if the phase were counted from the area. Red and blue would then change
        // places.
        fileFields.fullArea = ArriRawMeta::SensorArea{1, 1, 17, 11};
        const std::string path = files.write("flat.ari", ArriRaw::makeArriFile(fileFields, stored));
        const auto reader = fastReader();
        FrameBuffer fb;
        reader->readImage(fb, path, {});
        int channel = 0;
        for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane(), ++channel)
            for (int j = 0; j < plane->height(); ++j)
                for (int i = 0; i < plane->width(); ++i)
                    ASSERT_EQ(plane->scanline<std::uint16_t>(j)[i], to16(codeOf[channel], 1))
                        << camera << " channel " << channel << " at " << i << "," << j;
    }
}

// One fast decode of the file at `path` into `fb`.
void fastDecode(const std::string& path, FrameBuffer& fb) { fastReader()->readImage(fb, path, {}); }

// Decodes the same mosaic twice, once with the overreaching area and once with the area trimmed to
// the raster, and compares the two plane by plane.
TEST(FastPath, AnAreaReachingOutsideTheRasterFillsOnlyTheStoredPart)
{
    // The planes take the whole area; the part over stored pixels is what the fast path gives for
    // that part alone (mirrored at the raster's edges), the rest keeps the zeros the host's
    // restructure put there.
    TempFiles files;
    struct Case {
        const char* camera;
        ArriRawMeta::SensorArea full;
        // The part of the area over the 64 x 36 raster. For the area at 9,3 that is 64 - 9 = 55 by
        // 36 - 3 = 33.
        int insideWidth, insideHeight;
    };
    const Case cases[] = {
        {"ALEXA", {0, 0, 80, 44}, 64, 36},    // wider and taller than the raster
        {"ALEXA65", {9, 3, 60, 40}, 55, 33},  // odd offset: the phase still comes from the raster
        {"ALEXA", {70, 40, 4, 6}, 0, 0},      // wholly outside
    };
    std::mt19937 random(11);
    std::uniform_int_distribution<int> codes(0, 4095);
    const auto stored = mosaic(64, 36, [&](int, int) { return static_cast<std::uint16_t>(codes(random)); });
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.camera) + " area " + std::to_string(c.full.Width) + " x " +
                     std::to_string(c.full.Height) + " at " + std::to_string(c.full.X) + "," + std::to_string(c.full.Y));
        auto fileFields = smallFields(64, 36);
        fileFields.cameraType = c.camera;
        fileFields.fullArea = c.full;
        FrameBuffer fb;
        fastDecode(files.write("outside.ari", ArriRaw::makeArriFile(fileFields, stored)), fb);
        ASSERT_EQ(fb.width(), static_cast<int>(c.full.Width));
        ASSERT_EQ(fb.height(), static_cast<int>(c.full.Height));

        FrameBuffer inside;
        // An area wholly outside has no stored part to decode alone, so inside stays unused and
        // expected stays null.
        if (c.insideWidth > 0) {
            // Keeps the offset and trims only the size, so the filter phase is the same in both
            // decodes.
            fileFields.fullArea = ArriRawMeta::SensorArea{c.full.X, c.full.Y, std::uint32_t(c.insideWidth),
                                                        std::uint32_t(c.insideHeight)};
            fastDecode(files.write("inside.ari", ArriRaw::makeArriFile(fileFields, stored)), inside);
        }
        FrameBuffer* plane = &fb;
        FrameBuffer* expected = c.insideWidth > 0 ? &inside : nullptr;
        for (int channel = 0; channel < 3; ++channel) {
            for (int j = 0; j < fb.height(); ++j)
                for (int i = 0; i < fb.width(); ++i) {
                    // Upper bounds are enough because the offsets are not negative: the stored
                    // part lies at the frame's top left. With X = 9, column 55 is raster column
                    // 64, the first one outside.
                    const bool onRaster = i < c.insideWidth && j < c.insideHeight;
                    // The condition also guards the pointer: when expected is null, onRaster is
                    // false for every pixel and it is not followed.
                    ASSERT_EQ(plane->scanline<std::uint16_t>(j)[i], onRaster ? expected->scanline<std::uint16_t>(j)[i] : 0)
                        << "channel " << channel << " at " << i << "," << j;
                }
            plane = plane->nextPlane();
            if (expected) expected = expected->nextPlane();
        }
    }
}

TEST(FastPath, RefusesAnAreaNoRasterCouldHoldBeforeRestructuring)
{
    TempFiles files;
    auto fileFields = smallFields(64, 36);
    // Only the width passes the limit of 32768. At two rows high the area is small in total, so it
    // is the side check that has to refuse it.
    fileFields.fullArea = ArriRawMeta::SensorArea{0, 0, 32770, 2};
    const std::string path = files.write("huge.ari", fileFields);
    const auto reader = fastReader();
    FrameBuffer fb;
    std::string text;
    try {
        reader->readImage(fb, path, {});
    } catch (const KelFB::IOException& error) {
        text = error.what();
    }
    // If nothing was thrown, text is still empty and this comparison fails, so no separate check
    // for the exception is needed.
    EXPECT_EQ(text, "ARI: fast decode: full image area 32770 x 2 at 0,0 has a side above 32768");
    // A completed fast decode leaves three planes. Still having one shows that the refusal came
    // before the frame was restructured.
    EXPECT_EQ(fb.numPlanes(), 1);
}

// The probe and the fast decode differ on purpose here: the probe gives the active area's 56 x 32
// and the decoder's type, the decode the full 64 wide image in 16-bit integers.
TEST(FastPath, TheProbeStillReportsTheDecodersSize)
{
    TempFiles files;
    auto fileFields = smallFields(64, 36);
    fileFields.activeArea = ArriRawMeta::SensorArea{4, 2, 56, 32};
    const std::string path = files.write("probe.ari", fileFields);
    const auto reader = fastReader();
    // With ACES the probe reports half floats, which sets its type apart from the USHORT that the
    // fast decode delivers whatever the colour space.
    reader->setStringAttribute("colorspace", "ACES");
    KelFB::FBInfo info;
    reader->getImageInfo(path, info);
    EXPECT_EQ(info.width, 56);
    EXPECT_EQ(info.height, 32);
    EXPECT_EQ(info.dataType, FrameBuffer::HALF);
    FrameBuffer fb;
    reader->readImage(fb, path, {});
    EXPECT_EQ(fb.width(), 64);
    EXPECT_EQ(fb.dataType(), FrameBuffer::USHORT);
}

} // namespace
} // namespace ioari::test
