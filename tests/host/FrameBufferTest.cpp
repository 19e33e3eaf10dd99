/*
 * Checks FrameBuffer, a chain of planes in which the buffer itself is the first plane and
 * nextPlane leads to the rest. restructurePlanar gives it zeroed planes of its own, mapPlanar lays
 * planes over memory the caller keeps, and both leave the frame's attributes alone. Refused calls
 * must throw and leave the old planes in place. Attributes form an ordered list with one entry per
 * name, so several tests compare the whole order of names. The pixel aspect ratio is readable both
 * as a property and as an entry in that list.
 */
#include "KelFB/FrameBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <algorithm>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using KelFB::FrameBuffer;

std::vector<std::string> planeNames(const FrameBuffer& fb)
{
    std::vector<std::string> names;
    for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) names.push_back(plane->channelName());
    return names;
}

std::vector<std::string> attributeNames(const FrameBuffer& fb)
{
    std::vector<std::string> names;
    for (const auto& attribute : fb.attributes()) names.push_back(attribute->name());
    return names;
}

TEST(FrameBuffer, RestructureChainsZeroedAlignedPlanesWithPaddedRows)
{
    // Rows are rounded up to a multiple of 64 bytes: 32 USHORT samples fill exactly 64, 33 need 66
    // and so take 128, 17 FLOAT samples need 68 and take 128, and 4096 USHORT samples are 8192
    // already.
    const struct {
        int width;
        FrameBuffer::DataType type;
        std::size_t stride;
    } cases[] = {
        {1, FrameBuffer::USHORT, 64},  {32, FrameBuffer::USHORT, 64}, {33, FrameBuffer::USHORT, 128},
        {31, FrameBuffer::HALF, 64},   {17, FrameBuffer::FLOAT, 128}, {64, FrameBuffer::UCHAR, 64},
        {65, FrameBuffer::UCHAR, 128}, {4096, FrameBuffer::USHORT, 8192},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("width " + std::to_string(c.width) + " type " + std::to_string(int(c.type)));
        const int height = 3;
        FrameBuffer fb;
        fb.restructurePlanar(c.width, height, {"R", "G", "B"}, c.type, FrameBuffer::TOPLEFT);
        ASSERT_EQ(fb.numPlanes(), 3);
        EXPECT_EQ(planeNames(fb), (std::vector<std::string>{"R", "G", "B"}));
        std::vector<const unsigned char*> seen;
        for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) {
            EXPECT_EQ(plane->width(), c.width);
            EXPECT_EQ(plane->height(), height);
            EXPECT_EQ(plane->dataType(), c.type);
            EXPECT_EQ(plane->scanlineSize(), c.stride);
            EXPECT_EQ(plane->planeSize(), c.stride * height);
            EXPECT_EQ(plane->orientation(), FrameBuffer::TOPLEFT);
            ASSERT_NE(plane->pixels(), nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane->pixels()) % 64, 0u);
            // Holds for the last row only if the stride is a multiple of 64 as well as the start
            // address.
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane->scanline<unsigned char>(height - 1)) % 64, 0u);
            // Also catches overlapping planes: the plane before was filled with 0xAB, so a shared
            // byte would not read 0 here.
            for (std::size_t i = 0; i < plane->planeSize(); ++i) ASSERT_EQ(plane->pixels()[i], 0) << "byte " << i;
            // The whole padded plane is the plane's own: writing all of it must stay in bounds.
            std::fill_n(plane->pixels(), plane->planeSize(), 0xAB);
            seen.push_back(plane->pixels());
        }
        EXPECT_EQ(std::set<const unsigned char*>(seen.begin(), seen.end()).size(), 3u);
    }
}

TEST(FrameBuffer, RestructureKeepsFrameStateAndReplacesThePlanes)
{
    FrameBuffer fb;
    fb.setPixelAspectRatio(2.0f);
    fb.newAttribute<int>("Kept", 7);
    fb.setTransferFunction("ArriLogC");
    fb.setPrimaryColorSpace("ArriWideGamut");
    // Four x, y pairs with the white point last: white.x below reads back the seventh value.
    fb.setPrimaries({0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f});
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    fb.setRGBToXYZMatrix(matrix);

    fb.restructurePlanar(8, 4, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
    // Orientation is held per plane: the change on G must not reach R before it or B after it.
    fb.nextPlane()->setOrientation(FrameBuffer::BOTTOMRIGHT);
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    EXPECT_EQ(fb.nextPlane()->nextPlane()->orientation(), FrameBuffer::TOPLEFT);

    // Channel count, size, type and orientation all change at once, so the two extra planes must
    // go while the state set above survives.
    fb.restructurePlanar(5, 2, {"Y"}, FrameBuffer::HALF, FrameBuffer::TOPRIGHT);
    EXPECT_EQ(fb.numPlanes(), 1);
    EXPECT_EQ(fb.nextPlane(), nullptr);
    EXPECT_EQ(fb.channelName(), "Y");
    EXPECT_EQ(fb.width(), 5);
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPRIGHT);
    EXPECT_EQ(fb.pixelAspectRatio(), 2.0f);
    ASSERT_NE(fb.attribute<float>("PixelAspectRatio"), nullptr);
    EXPECT_EQ(fb.attribute<float>("PixelAspectRatio")->value(), 2.0f);
    ASSERT_NE(fb.attribute<int>("Kept"), nullptr);
    EXPECT_EQ(fb.transferFunction(), "ArriLogC");
    EXPECT_EQ(fb.primaryColorSpace(), "ArriWideGamut");
    ASSERT_TRUE(fb.primaries().has_value());
    EXPECT_EQ(fb.primaries()->white.x, 0.3127f);
    ASSERT_TRUE(fb.rgbToXYZMatrix().has_value());
    EXPECT_EQ((*fb.rgbToXYZMatrix())[15], 16.0f);
}

TEST(FrameBuffer, RefusedSizesLeaveTheBufferAsItWas)
{
    FrameBuffer fb;
    fb.restructurePlanar(4, 4, {"R", "G"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
    unsigned char* const before = fb.pixels();

    const struct {
        int width, height;
        std::vector<std::string> names;
        // Held as int so the table can list 0 and 9, which must be refused as types.
        int type;
    } invalid[] = {
        {0, 4, {"R"}, FrameBuffer::USHORT},  {4, 0, {"R"}, FrameBuffer::USHORT}, {-3, 4, {"R"}, FrameBuffer::USHORT},
        {4, INT_MIN, {"R"}, FrameBuffer::USHORT}, {4, 4, {}, FrameBuffer::USHORT}, {4, 4, {"R"}, 0},
        {4, 4, {"R"}, 9},
    };
    for (const auto& c : invalid) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " type " + std::to_string(c.type));
        EXPECT_THROW(fb.restructurePlanar(c.width, c.height, c.names, FrameBuffer::DataType(c.type),
                                          FrameBuffer::TOPLEFT),
                     std::invalid_argument);
    }
    // Sizes whose bytes overflow 64 bits, or could never be a frame, are refused before any
    // allocation is tried.
    const std::vector<std::string> many(1000, "C");
    // A row of INT_MAX floats pads to 2^33 bytes, so one plane is 2^64 - 2^33 bytes and only the
    // factor of three overflows 64 bits. Checking the size of a single plane for overflow would
    // miss it.
    EXPECT_THROW(fb.restructurePlanar(INT_MAX, INT_MAX, {"R", "G", "B"}, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT),
                 std::bad_alloc);
    // 2^31 bytes a row and nearly 2^62 in all: this fits in 64 bits, so an overflow check by
    // itself would let it through.
    EXPECT_THROW(fb.restructurePlanar(INT_MAX, INT_MAX, {"R"}, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT),
                 std::bad_alloc);
    // 16 GiB a plane and 1000 planes make about 17 TB, again without overflowing 64 bits.
    EXPECT_THROW(fb.restructurePlanar(65536, 65536, many, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT), std::bad_alloc);

    EXPECT_EQ(fb.pixels(), before);
    EXPECT_EQ(fb.width(), 4);
    EXPECT_EQ(planeNames(fb), (std::vector<std::string>{"R", "G"}));
}

TEST(FrameBuffer, MappedPlanesOverAnInterleavedBufferShareItsMemory)
{
    // RGB at step 3 in rows padded to 40 samples: every plane's sample lands in its own slot.
    const int width = 5, height = 3;
    // Counted in samples: 15 hold pixels and 25 are padding. mapPlanar takes the row length and
    // the origins in bytes, hence the factor 2, but the step in samples.
    const std::size_t rowSamples = 40;
    std::vector<std::uint16_t> pixels(rowSamples * height, 0);
    auto* origin = reinterpret_cast<unsigned char*>(pixels.data());
    FrameBuffer fb;
    fb.newAttribute<int>("Kept", 1);
    fb.mapPlanar(width, height, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT,
                 {origin, origin + 2, origin + 4}, rowSamples * 2, 3);
    ASSERT_EQ(fb.numPlanes(), 3);
    EXPECT_TRUE(fb.mapsCallerMemory());
    // Runs from 1 to 45, so that 0 marks an untouched sample. G at row 2, column 4 gets 1 + 15 +
    // 10 + 4 = 30 and must land at sample 2 * 40 + 4 * 3 + 1 = 93.
    std::uint16_t value = 1;
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) {
        EXPECT_EQ(plane->pixelStep(), 3);
        EXPECT_EQ(plane->scanlineSize(), rowSamples * 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) plane->scanline<std::uint16_t>(y)[x * plane->pixelStep()] = value++;
    }
    // R fills samples 0, 3, 6, ... of each row, G 1, 4, ..., B 2, 5, ...; the padding stays zero.
    for (int c = 0; c < 3; ++c)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(pixels[std::size_t(y) * rowSamples + std::size_t(x) * 3 + c], 1 + c * width * height + y * width + x);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = width * 3; i < rowSamples; ++i) ASSERT_EQ(pixels[std::size_t(y) * rowSamples + i], 0);
    EXPECT_NE(fb.attribute<int>("Kept"), nullptr);
}

TEST(FrameBuffer, ARestructureToTheSameGeometryKeepsThePlanesAndTheirContents)
{
    std::vector<std::uint16_t> pixels(3 * 8 * 4, 7);
    auto* origin = reinterpret_cast<unsigned char*>(pixels.data());
    FrameBuffer mapped;
    mapped.mapPlanar(8, 4, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT, {origin, origin + 2, origin + 4},
                     8 * 6, 3);
    // Width, height, channel count and type decide whether the planes are kept. New names and a
    // new orientation are applied to the existing planes, even when these map caller memory.
    mapped.restructurePlanar(8, 4, {"X", "Y", "Z"}, FrameBuffer::USHORT, FrameBuffer::TOPRIGHT);
    EXPECT_EQ(mapped.pixels(), origin);
    EXPECT_EQ(mapped.nextPlane()->pixels(), origin + 2);
    EXPECT_EQ(mapped.pixelStep(), 3);
    EXPECT_EQ(planeNames(mapped), (std::vector<std::string>{"X", "Y", "Z"}));
    EXPECT_EQ(mapped.nextPlane()->nextPlane()->orientation(), FrameBuffer::TOPRIGHT);

    // Owned planes, small (from the heap) and large (fresh pages): kept with what was written.
    for (const int width : {8, 1024}) {
        SCOPED_TRACE("width " + std::to_string(width));
        FrameBuffer fb;
        fb.restructurePlanar(width, 600, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
        EXPECT_FALSE(fb.mapsCallerMemory());
        unsigned char* const first = fb.pixels();
        // Last sample of the last row in the middle plane, so clearing even the tail of a kept
        // plane would show.
        fb.nextPlane()->scanline<std::uint16_t>(599)[width - 1] = 42;
        fb.restructurePlanar(width, 600, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
        EXPECT_EQ(fb.pixels(), first);
        EXPECT_EQ(fb.nextPlane()->scanline<std::uint16_t>(599)[width - 1], 42);
    }

    // Any other geometry gives fresh zeroed planes of step 1, also in place of mapped ones.
    const struct {
        int width, height;
        std::vector<std::string> names;
        FrameBuffer::DataType type;
    } others[] = {{9, 4, {"R", "G", "B"}, FrameBuffer::USHORT}, {8, 5, {"R", "G", "B"}, FrameBuffer::USHORT},
                  {8, 4, {"R", "G"}, FrameBuffer::USHORT},      {8, 4, {"R", "G", "B"}, FrameBuffer::HALF}};
    // Each entry changes one thing against 8 x 4 with three USHORT channels. HALF samples are as
    // wide as USHORT ones, so the type itself must be compared and not just the byte count.
    for (const auto& other : others) {
        FrameBuffer fb;
        fb.mapPlanar(8, 4, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT, {origin, origin + 2, origin + 4},
                     8 * 6, 3);
        fb.restructurePlanar(other.width, other.height, other.names, other.type, FrameBuffer::TOPLEFT);
        EXPECT_FALSE(fb.mapsCallerMemory());
        EXPECT_EQ(fb.pixelStep(), 1);
        for (const FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
            for (std::size_t i = 0; i < plane->planeSize(); ++i) ASSERT_EQ(plane->pixels()[i], 0);
    }
    // The caller's memory keeps its 7s: dropping a mapping must not clear or write it.
    EXPECT_EQ(pixels, std::vector<std::uint16_t>(3 * 8 * 4, 7));
}

TEST(FrameBuffer, MappingsThatCannotHoldTheirPixelsAreRefused)
{
    std::vector<std::uint16_t> pixels(64);
    auto* p = reinterpret_cast<unsigned char*>(pixels.data());
    // The other arguments stay valid in each entry, so one rule at a time is tested; 30 bytes hold
    // 15 samples, which is enough. Five pixels of step 3 need (5 - 1) * 3 + 1 = 13 samples or 26
    // bytes, so 24 is too short, while 31 is long enough but no multiple of the 2-byte sample.
    const struct {
        const char* what;
        std::vector<unsigned char*> origins;
        std::size_t scanlineSize;
        int step;
    } refused[] = {
        {"a null origin", {p, nullptr, p + 4}, 30, 3},
        {"an origin off the sample size", {p, p + 1, p + 4}, 30, 3},
        {"fewer origins than channels", {p, p + 2}, 30, 3},
        {"a step of 0", {p, p + 2, p + 4}, 30, 0},
        {"rows shorter than 5 pixels of step 3", {p, p + 2, p + 4}, 24, 3},
        {"rows of an odd number of bytes", {p, p + 2, p + 4}, 31, 3},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        FrameBuffer fb;
        // Starts from a one-plane buffer, so a mapping half applied before the throw would show in
        // the pointer or the plane count.
        fb.restructurePlanar(2, 2, {"Y"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
        unsigned char* const before = fb.pixels();
        EXPECT_THROW(fb.mapPlanar(5, 2, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT, c.origins,
                                  c.scanlineSize, c.step),
                     std::invalid_argument);
        EXPECT_EQ(fb.pixels(), before);
        EXPECT_EQ(fb.numPlanes(), 1);
    }
    // The shortest row that holds 5 pixels of step 3: 13 samples.
    FrameBuffer fb;
    EXPECT_NO_THROW(
        fb.mapPlanar(5, 2, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT, {p, p + 2, p + 4}, 26, 3));
}

TEST(FrameBuffer, NewAttributeReplacesByMovingToTheEnd)
{
    FrameBuffer fb;
    fb.newAttribute<int>("A", 1);
    fb.newAttribute<std::string>("B", std::string("b\0c", 3));
    fb.newAttribute<std::uint64_t>("C", std::uint64_t(1) << 40);
    fb.newAttribute<float>("A", 2.5f);  // same name, other type
    // The old int A is removed and the float appended, hence B, C, A.
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"B", "C", "A"}));
    // The typed lookup gives null when the name exists with another type, so callers must ask for
    // the type that was stored.
    EXPECT_EQ(fb.attribute<int>("A"), nullptr);
    ASSERT_NE(fb.attribute<float>("A"), nullptr);
    EXPECT_EQ(fb.attribute<float>("A")->value(), 2.5f);
    EXPECT_EQ(fb.attribute<std::string>("B")->value().size(), 3u);

    KelMath::Mat44<float> m;
    m(0, 3) = 5.0f;
    fb.newAttribute<KelMath::Mat44<float>>("M", m);
    // Cloned through the base class pointer; the copy must still be a MatrixAttribute with equal
    // contents.
    const auto copy = fb.findAttribute("M")->clone();
    ASSERT_NE(dynamic_cast<KelFB::MatrixAttribute*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<KelFB::MatrixAttribute*>(copy.get())->value(), m);

    fb.deleteAttribute("C");
    // Deleting an unknown name changes nothing and does not throw.
    fb.deleteAttribute("not there");
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"B", "A", "M"}));
    EXPECT_EQ(fb.findAttribute("C"), nullptr);
}

TEST(FrameBuffer, PixelAspectRatioKeepsOneFloatAttribute)
{
    FrameBuffer fb;
    fb.newAttribute<int>("First", 1);
    fb.setPixelAspectRatio(2.0f);
    fb.newAttribute<int>("Last", 2);
    fb.setPixelAspectRatio(1.5f);  // a float already there is updated where it stands
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"First", "PixelAspectRatio", "Last"}));
    EXPECT_EQ(fb.attribute<float>("PixelAspectRatio")->value(), 1.5f);
    EXPECT_EQ(fb.pixelAspectRatio(), 1.5f);

    // This int entry now stands behind Last. The setter drops it and appends a float, which
    // therefore ends up behind After as well, whereas the update above kept its place in the
    // middle.
    fb.newAttribute<int>("PixelAspectRatio", 3);  // not a float: replaced by one
    fb.newAttribute<int>("After", 3);
    fb.setPixelAspectRatio(2.0f);
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"First", "Last", "After", "PixelAspectRatio"}));
    ASSERT_NE(fb.attribute<float>("PixelAspectRatio"), nullptr);
    EXPECT_EQ(fb.attribute<float>("PixelAspectRatio")->value(), 2.0f);
}

} // namespace
