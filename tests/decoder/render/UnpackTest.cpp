// The unpacker against rasters packed from the byte layout, for every data type, widths that are
// and are not multiples of 8 (up to rows of several whole groups, which AVX2 takes two at a time),
// and spans that start anywhere in a row; and the public StoredRows over it, on whole files.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "writer/ArriFileWriter.h"
#include "ArriRaw/ArriRawDecoder.h"
#include "ArriRaw/RawImageMetadata.h"
#include "ArriRaw/StoredRows.h"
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
        for (int width : {2, 6, 8, 10, 14, 16, 22, 40, 62}) {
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

TEST(Unpack, RasterEndingMidWordNeedsTheWholeWord) {
    // 6 x 2 samples: 18 bytes of 12-bit data; the last two samples also use two bytes of the
    // final word, so the raster is 20 bytes and a file cut at 18 or 19 does not hold it. From an
    // exact-size copy every sample is read, and nothing past it.
    std::vector<std::uint16_t> codes(12);
    for (int i = 0; i < 12; ++i) codes[i] = std::uint16_t(0x111 * (i + 1) & 0xFFF);
    SyntheticFile f = makeFile(6, 2, 1, codes, 0);
    ASSERT_EQ(f.bytes.size(), 20u);
    EXPECT_EQ(rasterByteCount(f.source), 20u);
    EXPECT_FALSE(rasterFitsFile(f.source, 18));
    EXPECT_FALSE(rasterFitsFile(f.source, 19));
    ASSERT_TRUE(rasterFitsFile(f.source, 20));
    std::unique_ptr<std::uint8_t[]> exact(new std::uint8_t[20]);
    std::memcpy(exact.get(), f.bytes.data(), 20);
    RowUnpacker unpacker(f.source, exact.get(), 20);
    std::uint16_t got[6];
    unpacker.unpack(1, 0, 6, got);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], codes[6 + i]);
}

TEST(UnpackStoredRows, ReadsTheFilesRowsWithTheCamerasColorFilter) {
    // Odd spans of a raster whose width is 4 more than a multiple of 8, so that rows start
    // inside a 12-byte group; the phase by the camera text, as the renderer takes it.
    struct Case {
        const char* camera;
        int dataType;
        int rowZeroColor;  // the non-green colour of row 0
    };
    const Case cases[] = {{"ALEXA", 1, ArriRaw::Red}, {"ALEXA65", 1, ArriRaw::Blue}, {"ALEXALF", 2, ArriRaw::Blue}, {"ALEXA Mi", 4, ArriRaw::Red}};
    std::mt19937 rng(3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.camera);
        ArriRaw::MosaicImage mosaic{20, 6, std::vector<std::uint16_t>(120)};
        for (auto& v : mosaic.codes) v = std::uint16_t(rng() % (c.dataType == 4 ? 65536 : 4096));
        ArriRaw::ArriFileFields fileFields;
        fileFields.width = 20;
        fileFields.height = 6;
        fileFields.dataType = c.dataType;
        fileFields.cameraType = c.camera;
        const auto file = ArriRaw::makeArriFile(fileFields, mosaic);
        ArriRaw::StoredRows rows;
        ASSERT_FALSE(rows.open(file.data(), file.size()).isError());
        EXPECT_EQ(rows.rasterWidth(), 20);
        EXPECT_EQ(rows.rasterHeight(), 6);
        EXPECT_EQ(rows.dataType(), c.dataType);
        const int otherColor = c.rowZeroColor == ArriRaw::Red ? ArriRaw::Blue : ArriRaw::Red;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(rows.phase().colorAt(x, y), (x + y) % 2 == 0 ? ArriRaw::Green : (y == 0 ? c.rowZeroColor : otherColor))
                    << x << "," << y;
        std::uint16_t got[20];
        for (int y = 0; y < 6; ++y)
            for (auto [x0, count] : {std::pair{0, 20}, {3, 13}, {19, 1}}) {
                rows.read(y, x0, count, got);
                for (int i = 0; i < count; ++i) ASSERT_EQ(got[i], mosaic.at(x0 + i, y)) << "row " << y << " col " << x0 + i;
            }
    }
}

TEST(UnpackStoredRows, RefusesWhatTheDecoderRefusesWithItsMessage) {
    ArriRaw::ArriFileFields fileFields;
    fileFields.width = 16;
    fileFields.height = 8;
    auto file = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat);
    file.resize(file.size() - 13);  // the image data no longer fits
    ArriRaw::RawImageMetadata metadata;
    ArriRaw::ArriRawImageDecoder decoder;
    const auto decoderStatus = decoder.read(metadata, file.data(), file.size());
    ASSERT_TRUE(decoderStatus.isError());
    ArriRaw::StoredRows rows;
    const auto status = rows.open(file.data(), file.size());
    ASSERT_TRUE(status.isError());
    EXPECT_STREQ(status.message(), decoderStatus.message());
    EXPECT_EQ(rows.rasterWidth(), 0);
    EXPECT_EQ(rows.rasterHeight(), 0);
}
