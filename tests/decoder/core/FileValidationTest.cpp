// Hostile and unusual files: every refusal with its exact message, and the files that must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "ArriRaw/StoredRows.h"
#include "CoreTestSupport.h"

namespace {

using coretest::poke;
using Mutation = std::function<void(std::vector<std::uint8_t>&)>;

// Feeds damaged, unusual and random files to the header reader, the extent calculation, the row
// reader and the full decoder, and checks that they agree. A table pairs each mutation of one
// small base file with its exact message, and a parameterised test takes each entry through
// whole-file reading, loading by extent, and the two-step opening. Later tests cover files that
// must pass, the whole-word rule for packed data, and areas adjusted for rendering. The last test
// damages headers at random and carries the survivors through settings, setup and, if small
// enough, rendering.
struct RefusalCase {
    const char* name;
    Mutation mutate;
    const char* message;
};

// The base file is 64 x 32, 12-bit packed: 3072 data bytes at offset 4096, 7168 bytes in all.
const RefusalCase refusals[] = {
    {"empty", [](auto& f) { f.clear(); }, "file is 0 bytes, shorter than the 4096-byte header"},
    {"one byte short of a header", [](auto& f) { f.resize(4095); }, "file is 4095 bytes, shorter than the 4096-byte header"},
    {"bad magic", [](auto& f) { f[3] = 'X'; }, "magic is 41 52 52 58, expected \"ARRI\" (41 52 52 49)"},
    {"lower-case magic", [](auto& f) { f[0] = 'a'; }, "magic is 61 52 52 49, expected \"ARRI\" (41 52 52 49)"},
    {"zero marker", [](auto& f) { poke<std::uint32_t>(f, 4, 0); },
     "byte-order marker is 00 00 00 00, expected 12 34 56 78 or 78 56 34 12"},
    {"half-swapped marker", [](auto& f) { f[4] = 0x34; f[5] = 0x12; f[6] = 0x78; f[7] = 0x56; },
     "byte-order marker is 34 12 78 56, expected 12 34 56 78 or 78 56 34 12"},
    {"zero width", [](auto& f) { poke<std::uint32_t>(f, 20, 0); }, "image width 0 is outside 2..32768"},
    {"width one", [](auto& f) { poke<std::uint32_t>(f, 20, 1); }, "image width 1 is outside 2..32768"},
    {"odd width", [](auto& f) { poke<std::uint32_t>(f, 20, 65); }, "image width 65 is odd, it must be even"},
    {"huge width", [](auto& f) { poke<std::uint32_t>(f, 20, 0xFFFFFFFF); }, "image width 4294967295 is outside 2..32768"},
    {"zero height", [](auto& f) { poke<std::uint32_t>(f, 24, 0); }, "image height 0 is outside 2..32768"},
    {"odd height", [](auto& f) { poke<std::uint32_t>(f, 24, 31); }, "image height 31 is odd, it must be even"},
    {"height past the limit", [](auto& f) { poke<std::uint32_t>(f, 24, 32770); }, "image height 32770 is outside 2..32768"},
    {"too many pixels", [](auto& f) { poke<std::uint32_t>(f, 20, 32768); poke<std::uint32_t>(f, 24, 16384); },
     "image size 32768 x 16384 = 536870912 pixels exceeds the limit of 268435456"},
    {"largest raster, data missing", [](auto& f) { poke<std::uint32_t>(f, 20, 32768); poke<std::uint32_t>(f, 24, 8192); },
     "image data needs 402653184 bytes at offset 4096, the file has 7168"},
    {"data type 0", [](auto& f) { poke<std::uint32_t>(f, 28, 0); },
     "image data type 0 is not 1 (12-bit packed), 2 (12-bit in 16-bit words) or 4 (16-bit)"},
    {"data type 3", [](auto& f) { poke<std::uint32_t>(f, 28, 3); },
     "image data type 3 is not 1 (12-bit packed), 2 (12-bit in 16-bit words) or 4 (16-bit)"},
    {"data space 2", [](auto& f) { poke<std::uint32_t>(f, 32, 2); }, "image data space 2 is not 0 (linear) or 1 (LogC)"},
    {"offset zero", [](auto& f) { poke<std::uint32_t>(f, 8, 0); }, "image data offset 0 lies inside the 4096-byte header"},
    {"offset inside the header", [](auto& f) { poke<std::uint32_t>(f, 8, 4095); },
     "image data offset 4095 lies inside the 4096-byte header"},
    {"offset past the end", [](auto& f) { poke<std::uint32_t>(f, 8, 0xFFFFFFFF); },
     "image data needs 3072 bytes at offset 4294967295, the file has 7168"},
    {"offset moves data past the end", [](auto& f) { poke<std::uint32_t>(f, 8, 4100); },
     "image data needs 3072 bytes at offset 4100, the file has 7168"},
    {"header only", [](auto& f) { f.resize(4096); }, "image data needs 3072 bytes at offset 4096, the file has 4096"},
    {"cut in the first row", [](auto& f) { f.resize(4100); }, "image data needs 3072 bytes at offset 4096, the file has 4100"},
    {"cut in the middle", [](auto& f) { f.resize(5632); }, "image data needs 3072 bytes at offset 4096, the file has 5632"},
    {"last byte missing", [](auto& f) { f.resize(7167); }, "image data needs 3072 bytes at offset 4096, the file has 7167"},
    {"16-bit type claimed for 12-bit data", [](auto& f) { poke<std::uint32_t>(f, 28, 4); },
     "image data needs 4096 bytes at offset 4096, the file has 7168"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RefusalCase; failures then show the case name and not the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FileValidationRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(FileValidationRefusal, IsReportedWithFieldValueAndLimit) {
    auto file = coretest::smallFile();
    // The sizes in the table's messages rest on 4096 + 64 x 32 x 12 / 8 = 7168 bytes, so a changed
    // base file stops here first.
    ASSERT_EQ(file.size(), 7168u);
    GetParam().mutate(file);
    ArriRaw::RawImageMetadata metadata;
    EXPECT_EQ(coretest::readError(file, metadata), GetParam().message);
    EXPECT_FALSE(metadata.isValid());
    EXPECT_EQ(metadata.arriFileHeader().Image.Width, 0u) << "a refused file leaves the record zero";

    // Loaded only as far as its first 4096 bytes describe, it is refused with the same message.
    const std::size_t head = std::min<std::size_t>(file.size(), 4096);
    // Only the head is passed, as when the rest is not loaded yet. For a refused header the extent
    // is just the head length; otherwise it is where the image data ends, such as 4100 + 3072 =
    // 7172 for the moved offset.
    const auto extent = ArriRaw::ArriRawImageDecoder::fileExtent(file.data(), head);
    // The minimum keeps the resize from growing the file: the largest raster asks for over 400
    // million bytes, and zeros added up to there would turn a short file into a complete one.
    file.resize(std::min<std::uint64_t>(extent, file.size()));
    EXPECT_EQ(coretest::readError(file, metadata), GetParam().message);

    // The opening in two steps, the header read once from the head, gives the same answers: the
    // same extent, then the same refusal, from readHeader or from checkImageData on what was loaded.
    ArriRaw::RawImageMetadata opened;
    auto status = ArriRaw::ArriRawImageDecoder::readHeader(opened, file.data(), head);
    // readHeader judges the header alone, so a file that is merely too short opens as valid here
    // and is refused further down.
    EXPECT_EQ(opened.isValid(), !status.isError());
    // For a refused header the metadata overload gives 0 and the byte overload gives the head
    // length, so the maximum with head makes them comparable.
    EXPECT_EQ(std::max<std::uint64_t>(head, ArriRaw::ArriRawImageDecoder::fileExtent(opened)), extent);
    // Entered by the cases whose header is sound but whose data does not fit, such as the file cut
    // to 5632 bytes.
    if (!status.isError()) {
        status = ArriRaw::ArriRawImageDecoder::checkImageData(opened, file.size());
        EXPECT_STREQ(ArriRaw::StoredRows().open(opened, file.data(), file.size()).message(), GetParam().message);
    }
    EXPECT_STREQ(status.message(), GetParam().message);
}

// GoogleTest takes only letters, digits and underscores in these names and needs them unique, so
// "bad magic" becomes bad_magic; two case names that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(Header, FileValidationRefusal, testing::ValuesIn(refusals), [](const auto& param) {
    std::string name;
    // isalnum is undefined for most negative values, which a plain char can have, hence the cast.
    for (const char* c = param.param.name; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(FileValidationAcceptance, BothMarkerOrdersAndALaterDataOffset) {
    for (std::uint32_t marker : {0x12345678u, 0x78563412u}) {
        auto fileFields = coretest::smallFields();
        fileFields.byteOrder = marker;
        fileFields.dataOffset = 8192;
        ArriRaw::RawImageMetadata metadata;
        EXPECT_EQ(coretest::readError(coretest::smallFile(fileFields), metadata), "");
        EXPECT_TRUE(metadata.isValid());
        EXPECT_EQ(metadata.arriFileHeader().ImageDataOffset, 8192u);
    }
}

TEST(FileValidationAcceptance, DataTypesTakeTheirExactByteCount) {
    // 2 x 2 is the smallest raster; a 12-bit file of it is 6 bytes of samples in two whole words.
    for (auto [type, bytes] : {std::pair{1, 8u}, {2, 8u}, {4, 8u}}) {
        auto fileFields = coretest::smallFields(2, 2);
        fileFields.dataType = type;
        auto file = coretest::smallFile(fileFields);
        // Four samples take 4 x 12 = 48 bits when packed, rounded up to two words, and 4 x 2 = 8
        // bytes in the other two types.
        file.resize(4096 + bytes);
        ArriRaw::RawImageMetadata metadata;
        EXPECT_EQ(coretest::readError(file, metadata), "") << "data type " << type;
        file.pop_back();
        EXPECT_NE(coretest::readError(file, metadata), "") << "data type " << type;
    }
}

// The 12-bit stream is whole 32-bit words. Where width x height is 4 more than a multiple of 8
// its samples end half-way into the last word, whose other half the last two samples also need:
// a file without all of that word is short, one byte or two, like any other.
TEST(FileValidationPackedStream, DataShortOfItsLastWordIsRefused) {
    // dataBytes is width x height x 12 bits rounded up to whole 4-byte words: 6 x 6 gives 36
    // samples, 54 bytes, stored as 56.
    struct Case {
        int width, height;
        std::uint64_t dataBytes;
    } cases[] = {{6, 2, 20}, {6, 6, 56}, {2578, 1086, 4199564}, {8, 2, 24} /* ends on a word anyway */};
    std::mt19937 random(25);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ArriRaw::MosaicImage mosaic{c.width, c.height, std::vector<std::uint16_t>(std::size_t(c.width) * c.height)};
        // The remainder keeps the codes in 0..4095, the range 12 bits can hold, so they can come
        // back unchanged.
        for (auto& v : mosaic.codes) v = std::uint16_t(random() % 4096);
        const auto file = ArriRaw::makeArriFile(coretest::smallFields(c.width, c.height), mosaic);
        ASSERT_EQ(file.size(), 4096 + c.dataBytes);

        ArriRaw::RawImageMetadata metadata;
        EXPECT_EQ(coretest::readError(file, metadata), "") << "exactly its words long";
        ArriRaw::StoredRows rows;
        ASSERT_FALSE(rows.open(file.data(), file.size()).isError());
        std::vector<std::uint16_t> lastRow(std::size_t(c.width));
        // The final samples of this row come from the last word, so reading it back shows that a
        // file of exactly this length is enough.
        rows.read(c.height - 1, 0, c.width, lastRow.data());
        for (int x = 0; x < c.width; ++x) ASSERT_EQ(lastRow[std::size_t(x)], mosaic.at(x, c.height - 1)) << "column " << x;

        // For 6 x 2 the cuts leave 19 and 18 data bytes. The 18 would just hold the bits of the 12
        // samples, yet the file is still refused.
        for (std::size_t missing : {1u, 2u}) {
            auto cut = file;
            cut.resize(file.size() - missing);
            const std::string message = "image data needs " + std::to_string(c.dataBytes) +
                                        " bytes at offset 4096, the file has " + std::to_string(cut.size());
            EXPECT_EQ(coretest::readError(cut, metadata), message);
            EXPECT_STREQ(ArriRaw::StoredRows().open(cut.data(), cut.size()).message(), message.c_str());
            // The extent comes from the header in the first 4096 bytes, so the cut does not change
            // it and it still names the full size.
            EXPECT_EQ(ArriRaw::ArriRawImageDecoder::fileExtent(cut.data(), 4096), file.size());
        }
    }
}

// What a caller must load: the image data's end, a packed stream's last word included (6 x 2
// samples are 18 bytes, stored as 20), whatever follows the data left out.
TEST(FileValidationAcceptance, TheExtentEndsWithTheImageData) {
    // The extent is data offset plus stored bytes: 64 x 32 samples in 16-bit words take 4096
    // bytes, so at offset 8192 the data ends at 12288.
    struct Case {
        int width, height, dataType;
        std::uint32_t dataOffset;
        std::uint64_t extent;
    } cases[] = {
        {64, 32, 1, 4096, 4096 + 3072}, {6, 2, 1, 4096, 4096 + 20}, {64, 32, 4, 4096, 4096 + 4096},
        {64, 32, 2, 8192, 8192 + 4096}, {8, 2, 1, 4096, 4096 + 24},
    };
    for (const Case& c : cases) {
        auto fileFields = coretest::smallFields(c.width, c.height);
        fileFields.dataType = c.dataType;
        fileFields.dataOffset = c.dataOffset;
        auto file = coretest::smallFile(fileFields);
        file.resize(file.size() + 100000, 0xEE);
        EXPECT_EQ(ArriRaw::ArriRawImageDecoder::fileExtent(file.data(), 4096), c.extent)
            << c.width << " x " << c.height << " type " << c.dataType;
    }
    // Asking before anything is loaded is allowed and gives 0.
    EXPECT_EQ(ArriRaw::ArriRawImageDecoder::fileExtent(nullptr, 0), 0u);
    EXPECT_EQ(ArriRaw::ArriRawImageDecoder::fileExtent(ArriRaw::RawImageMetadata()), 0u) << "no header, no data";
}

TEST(FileValidationAcceptance, UnusableAreasAreKeptInTheRecordAndReplacedForRendering) {
    auto fileFields = coretest::smallFields();
    fileFields.activeArea = ArriRawMeta::SensorArea{10, 4, 60, 20};  // 10 + 60 > 64
    fileFields.fullArea = ArriRawMeta::SensorArea{0, 0, 0, 0};
    ArriRaw::RawImageMetadata metadata;
    const auto file = coretest::smallFile(fileFields);
    ASSERT_EQ(coretest::readError(file, metadata), "");
    EXPECT_EQ(metadata.arriFileHeader().Image.ActiveImage.X, 10u);
    EXPECT_EQ(metadata.arriFileHeader().Image.ActiveImage.Width, 60u);
    EXPECT_EQ(metadata.arriFileHeader().Image.FullImage.Width, 0u);
    // The active area would reach column 10 + 60 = 70 of a 64-column image, so the settings use
    // the whole 64 x 32 image from column 0 instead, while the record above keeps the file's own
    // numbers.
    const auto geometry = coretest::settingsFor(file).fileGeometry();
    EXPECT_EQ(geometry.activeX, 0);
    EXPECT_EQ(geometry.activeWidth, 64);
    EXPECT_EQ(geometry.activeHeight, 32);
}

TEST(FileValidationAcceptance, OddAreaStartIsKeptAndOddSizesAreTrimmedToEven) {
    auto fileFields = coretest::smallFields();
    fileFields.activeArea = ArriRawMeta::SensorArea{3, 1, 41, 21};
    const auto geometry = coretest::settingsFor(coretest::smallFile(fileFields)).fileGeometry();
    EXPECT_EQ(geometry.activeX, 3);
    EXPECT_EQ(geometry.activeY, 1);
    // 41 loses one column and 21 one row, while the start stays at 3,1, so the sizes are cut at
    // the far edges.
    EXPECT_EQ(geometry.activeWidth, 40);
    EXPECT_EQ(geometry.activeHeight, 20);
}

// Random damage to the header words the decoder reads: nothing may crash, read out of bounds or
// leave a half-filled record; whatever passes must also produce settings and a final size.
TEST(FileValidationRobustness, RandomlyDamagedHeadersAreRefusedOrDecodedCleanly) {
    const auto original = coretest::smallFile();
    // The fixed seed makes repeated runs of the same build produce the same damage, so a failing
    // round can be reproduced.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> offset(0, 211), byte(0, 255), count(1, 6);
    // Counts each file that passes validation, including those later skipped for their size or for
    // the limit of 200.
    int rendered = 0;
    for (int round = 0; round < 3000; ++round) {
        auto file = original;
        for (int i = count(random); i > 0; --i) file[static_cast<std::size_t>(offset(random))] = static_cast<std::uint8_t>(byte(random));
        // The remainder is below the file size, so every seventh round really shortens the file,
        // possibly to nothing.
        if (round % 7 == 0) file.resize(static_cast<std::size_t>(random() % file.size()));
        ArriRaw::RawImageMetadata metadata;
        const std::string error = coretest::readError(file, metadata);
        // Message and valid flag must agree: a refused file may not leave a valid record, nor an
        // accepted one an invalid record.
        ASSERT_EQ(error.empty(), metadata.isValid());
        if (!metadata.isValid()) continue;
        ArriRaw::ArriRawDecoderSettings settings;
        ASSERT_FALSE(settings.setFromFileHeader(metadata).isError());
        ArriRaw::ArriRawImageDecoder decoder;
        ASSERT_FALSE(decoder.setup(settings).isError());
        // Starting at -1 makes the checks for at least 2 fail if the call reports success without
        // setting the sizes.
        int w = -1, h = -1;
        const auto& img = metadata.arriFileHeader().Image;
        // The casts to int lose nothing, because an accepted width or height is at most 32768.
        EXPECT_FALSE(decoder.getFinalDimensions(int(img.Width), int(img.Height), w, h).isError());
        EXPECT_GE(w, 2);
        EXPECT_GE(h, 2);
        // Render the survivors that stay small, through the real renderer, at the fastest tier.
        if (++rendered > 200 || std::int64_t{w} * h > 1 << 16) continue;
        // The mode changes after the first setup, so setup runs again before rendering.
        ASSERT_FALSE(settings.setDeBayeringMode(ArriRaw::ADA_1_HW).isError());
        ASSERT_FALSE(decoder.setup(settings).isError());
        std::vector<std::uint16_t> planes(std::size_t(w) * h * 3);
        ArriRaw::RgbImageDataTpl<unsigned short> image;
        ASSERT_FALSE(image.map(planes.data(), planes.data() + std::size_t(w) * h, planes.data() + 2 * std::size_t(w) * h,
                               std::size_t(w) * 2, w, h, 0).isError());
        const ArriRaw::ErrorValue e = decoder.read(image, file.data(), file.size());
        EXPECT_FALSE(e.isError()) << e.message();
    }
    EXPECT_GT(rendered, 50) << "the damage should leave enough files to render";
}

} // namespace
