// The unpacker against rasters packed from the byte layout, for every data type, widths that are
// and are not multiples of 8, and spans that start anywhere in a row.
#include <gtest/gtest.h>

#include <random>

#include "TestRaster.h"
#include "render/Unpack.h"

using namespace rendertest;

TEST(Unpack, HandPackedGroupGivesTheDocumentedColumns) {
    // One 8-sample row: word 0 = b3 b2 b1 b0 holds the first field in its top 12 bits, which
    // belongs to column 1 (pairs swapped); its second field (b2 low nibble, b1) is column 0.
    std::vector<std::uint8_t> file(12 + 16, 0);
    const std::uint8_t group[12] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0x0F, 0xED, 0xCB, 0xA9};
    std::memcpy(file.data() + 16, group, 12);
    SourceFormat s;
    s.rasterWidth = 8;
    s.rasterHeight = 1;
    s.dataType = 1;
    s.dataOffset = 16;
    ASSERT_TRUE(rasterFitsFile(s, file.size()));
    RowUnpacker unpacker(s, file.data(), file.size());
    std::uint16_t c[8];
    unpacker.unpack(0, 0, 8, c);
    EXPECT_EQ(c[1], 0x785);  // b3 << 4 | b2 >> 4
    EXPECT_EQ(c[0], 0x634);  // (b2 & 15) << 8 | b1
    EXPECT_EQ(c[3], 0x12F);  // b0 << 4 | b7 >> 4
    EXPECT_EQ(c[2], 0x0DE);  // (b7 & 15) << 8 | b6
    EXPECT_EQ(c[4], 0xAA9);  // (b4 & 15) << 8 | b11
    EXPECT_EQ(c[5], 0xBC9);  // b5 << 4 | b4 >> 4
    EXPECT_EQ(c[6], 0xD0F);  // (b9 & 15) << 8 | b8
    EXPECT_EQ(c[7], 0xCBE);  // b10 << 4 | b9 >> 4
}

TEST(Unpack, EveryDataTypeWidthAndSpanRoundTrips) {
    std::mt19937 rng(7);
    for (int dataType : {1, 2, 4}) {
        for (int width : {2, 6, 8, 10, 14, 16, 22}) {
            const int height = 5;
            const int maxCode = dataType == 4 ? 65535 : 4095;
            std::vector<std::uint16_t> codes(std::size_t(width) * height);
            for (auto& v : codes) v = std::uint16_t(rng() % (maxCode + 1));
            SyntheticFile f = makeFile(width, height, dataType, codes, 4096 + 6);
            ASSERT_TRUE(rasterFitsFile(f.source, f.bytes.size()));
            RowUnpacker unpacker(f.source, f.bytes.data(), f.bytes.size());
            std::vector<std::uint16_t> got(width);
            for (int y = 0; y < height; ++y)
                for (int x0 = 0; x0 < width; ++x0)
                    for (int count = 1; x0 + count <= width; count += 3) {
                        unpacker.unpack(y, x0, count, got.data());
                        for (int i = 0; i < count; ++i)
                            ASSERT_EQ(got[i], codes[std::size_t(y) * width + x0 + i])
                                << "type " << dataType << " width " << width << " row " << y << " col " << x0 + i;
                    }
        }
    }
}

TEST(Unpack, TwelveBitWordsIgnoreTheHighNibble) {
    std::vector<std::uint16_t> codes = {0xF123, 0x0FFF, 0x8000, 0x0001};
    SyntheticFile f = makeFile(2, 2, 2, codes);
    RowUnpacker unpacker(f.source, f.bytes.data(), f.bytes.size());
    std::uint16_t got[2];
    unpacker.unpack(0, 0, 2, got);
    EXPECT_EQ(got[0], 0x123);
    EXPECT_EQ(got[1], 0xFFF);
}

TEST(Unpack, RasterEndingMidWordReadsNothingPastTheFile) {
    // 6 x 2 samples: 18 bytes of 12-bit data; the last two samples also use two bytes of the
    // final word. With the file cut at 18 bytes those read as zero, and nothing beyond is read.
    std::vector<std::uint16_t> codes(12);
    for (int i = 0; i < 12; ++i) codes[i] = std::uint16_t(0x111 * (i + 1) & 0xFFF);
    SyntheticFile f = makeFile(6, 2, 1, codes, 0);
    ASSERT_EQ(f.bytes.size(), 20u);
    std::vector<std::uint8_t> cut(f.bytes.begin(), f.bytes.begin() + 18);
    ASSERT_TRUE(rasterFitsFile(f.source, cut.size()));
    RowUnpacker full(f.source, f.bytes.data(), f.bytes.size());
    RowUnpacker shortFile(f.source, cut.data(), cut.size());
    std::uint16_t a[6], b[6];
    full.unpack(1, 0, 6, a);
    shortFile.unpack(1, 0, 6, b);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], codes[6 + i]);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(b[i], codes[6 + i]);
    EXPECT_FALSE(rasterFitsFile(f.source, 17));
}
