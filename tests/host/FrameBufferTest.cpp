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
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(plane->scanline<unsigned char>(height - 1)) % 64, 0u);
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
    fb.setPrimaries({0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f, 0.3127f, 0.329f});
    const float matrix[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    fb.setRGBToXYZMatrix(matrix);

    fb.restructurePlanar(8, 4, {"R", "G", "B"}, FrameBuffer::USHORT, FrameBuffer::TOPLEFT);
    fb.nextPlane()->setOrientation(FrameBuffer::BOTTOMRIGHT);
    EXPECT_EQ(fb.orientation(), FrameBuffer::TOPLEFT);
    EXPECT_EQ(fb.nextPlane()->nextPlane()->orientation(), FrameBuffer::TOPLEFT);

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
    EXPECT_THROW(fb.restructurePlanar(INT_MAX, INT_MAX, {"R", "G", "B"}, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT),
                 std::bad_alloc);
    EXPECT_THROW(fb.restructurePlanar(INT_MAX, INT_MAX, {"R"}, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT),
                 std::bad_alloc);
    EXPECT_THROW(fb.restructurePlanar(65536, 65536, many, FrameBuffer::FLOAT, FrameBuffer::TOPLEFT), std::bad_alloc);

    EXPECT_EQ(fb.pixels(), before);
    EXPECT_EQ(fb.width(), 4);
    EXPECT_EQ(planeNames(fb), (std::vector<std::string>{"R", "G"}));
}

TEST(FrameBuffer, NewAttributeReplacesByMovingToTheEnd)
{
    FrameBuffer fb;
    fb.newAttribute<int>("A", 1);
    fb.newAttribute<std::string>("B", std::string("b\0c", 3));
    fb.newAttribute<std::uint64_t>("C", std::uint64_t(1) << 40);
    fb.newAttribute<float>("A", 2.5f);  // same name, other type
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_EQ(fb.attribute<int>("A"), nullptr);
    ASSERT_NE(fb.attribute<float>("A"), nullptr);
    EXPECT_EQ(fb.attribute<float>("A")->value(), 2.5f);
    EXPECT_EQ(fb.attribute<std::string>("B")->value().size(), 3u);

    KelMath::Mat44<float> m;
    m(0, 3) = 5.0f;
    fb.newAttribute<KelMath::Mat44<float>>("M", m);
    const auto copy = fb.findAttribute("M")->clone();
    ASSERT_NE(dynamic_cast<KelFB::MatrixAttribute*>(copy.get()), nullptr);
    EXPECT_EQ(dynamic_cast<KelFB::MatrixAttribute*>(copy.get())->value(), m);

    fb.deleteAttribute("C");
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

    fb.newAttribute<int>("PixelAspectRatio", 3);  // not a float: replaced by one
    fb.newAttribute<int>("After", 3);
    fb.setPixelAspectRatio(2.0f);
    EXPECT_EQ(attributeNames(fb), (std::vector<std::string>{"First", "Last", "After", "PixelAspectRatio"}));
    ASSERT_NE(fb.attribute<float>("PixelAspectRatio"), nullptr);
    EXPECT_EQ(fb.attribute<float>("PixelAspectRatio")->value(), 2.0f);
}

} // namespace
