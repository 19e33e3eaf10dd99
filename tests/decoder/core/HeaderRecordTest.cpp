// The header record against the file's byte layout: values written through the writer's
// description land at their documented offsets, and the parsed record gives them back.
#include <gtest/gtest.h>

#include <cmath>

#include "ArriRawMeta/HeaderMarkers.h"
#include "CoreTestSupport.h"

namespace {

using coretest::peekU32;

// Writes files with chosen header values and reads them back in two ways, as raw bytes at fixed
// offsets and through the record that the reader fills. Values enter either through ArriFileFields
// or through its editHeader callback, which changes the record directly, and makeArriFile turns
// both into bytes. Integers are read with peekU32, and floatAt copies the same 32 bits into a
// float, which avoids an unaligned or wrongly typed access. The last test sets nothing and looks
// at the markers left in such fields.
float floatAt(const std::vector<std::uint8_t>& file, std::size_t offset) {
    const std::uint32_t bits = peekU32(file, offset);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

TEST(HeaderRecord, DescribedFieldsLandAtTheirOffsets) {
    ArriRaw::ArriFileFields fileFields = coretest::smallFields(64, 32);
    fileFields.dataType = 2;
    fileFields.dataSpace = 1;
    fileFields.dataOffset = 5000;
    // The eight numbers of the two areas all differ, so exchanged members or exchanged areas fail
    // at a definite offset.
    fileFields.activeArea = ArriRawMeta::SensorArea{2, 4, 60, 24};
    fileFields.fullArea = ArriRawMeta::SensorArea{1, 3, 62, 26};
    fileFields.cameraType = "ALEXA65";
    fileFields.whiteBalanceFactors = {1.5f, 1.0f, 2.25f};
    fileFields.whiteBalanceApplied = true;
    fileFields.whiteBalanceKelvin = 3200;
    fileFields.exposureIndex = 1600;
    fileFields.blackLevel = 64;
    // Counts from 1 to 12 so that an element's value gives its place: the first is at offset 128
    // and the twelfth at 128 + 11 x 4 = 172.
    fileFields.colorMatrix = std::array<float, 12>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    fileFields.targetColorSpace = 3;
    fileFields.sharpness = 77;
    fileFields.lensSqueeze = 1.3f;
    fileFields.flip = 2;
    fileFields.headerVersion = 4;
    fileFields.contentVersion = 9;
    const auto file = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat);

    struct Word {
        std::size_t offset;
        std::uint32_t value;
    };
    // The first entry names the type that the others convert to. Offsets 12 and 16 hold the header
    // version and the header size of 4096, and the image data itself starts at 5000.
    for (const Word w : {Word{8, 5000}, {12, 4}, {16, 4096}, {20, 64}, {24, 32}, {28, 2}, {32, 1}, {36, 2}, {40, 4},
                         {44, 60}, {48, 24}, {52, 1}, {56, 3}, {60, 62}, {64, 26}, {88, 9}, {92, 3200}, {112, 1},
                         {116, 1600}, {120, 64}, {188, 3}, {192, 77}, {200, 2}})
        EXPECT_EQ(peekU32(file, w.offset), w.value) << "offset " << w.offset;
    // These are the first and third of the three gains, which are four bytes each from offset 100.
    EXPECT_EQ(floatAt(file, 100), 1.5f);
    EXPECT_EQ(floatAt(file, 108), 2.25f);
    EXPECT_EQ(floatAt(file, 128), 1.0f);
    EXPECT_EQ(floatAt(file, 172), 12.0f);
    EXPECT_EQ(floatAt(file, 196), 1.3f);
    // Compares all eight bytes with an explicit length, so the zero after the seven letters is
    // checked too.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[668]), 8), std::string("ALEXA65\0", 8));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()), 4), "ARRI");
    EXPECT_EQ(file[4], 0x78) << "marker 0x12345678 stored little-endian";

    ArriRaw::RawImageMetadata metadata;
    ASSERT_EQ(coretest::readError(file, metadata), "");
    const auto& h = metadata.arriFileHeader();
    // Holds only while the record has no padding and its members lie exactly as in the file. A
    // member added, moved or resized breaks it.
    EXPECT_EQ(std::memcmp(&h, file.data(), 4096), 0) << "the record is the header, byte for byte";
    EXPECT_EQ(h.Image.ActiveImage.Height, 24u);
    EXPECT_EQ(h.Image.FullImage.X, 1u);
    EXPECT_EQ(h.ImageContentInformation.WhiteBalanceFactors[2], 2.25f);
    EXPECT_EQ(h.ImageContentInformation.ColorMatrix[11], 12.0f);
    EXPECT_EQ(h.ImageContentInformation.LensSqueeze, 1.3f);
}

// Any field can be set through the record itself; a few from every section, read back as bytes.
TEST(HeaderRecord, EditedRecordFieldsLandAtTheirOffsets) {
    ArriRaw::ArriFileFields fileFields = coretest::smallFields();
    fileFields.editHeader = [](ArriRawMeta::ArriFileHeaderV3& h) {
        h.ImageContentInformation.CdlSlope[0] = 0.5f;
        h.ImageContentInformation.CdlApplicationMode = 3;
        h.Camera.CameraSerialNumber = 12345;
        // The last of four signed bytes from offset 388: -1 must appear as 0xFF at 391, right
        // before the first DST byte at 392.
        h.Camera.SysImageTimeZone.UtcOffset[3] = -1;
        h.Camera.SysImageTimeZone.DstOffset[0] = 7;
        h.Camera.Master.TimeCode = 0x01020304;
        h.Camera.MagazineSerialNumber[0] = 0xAABBCCDD;
        h.Camera.MagazineSerialNumber[1] = 0x11223344;
        h.Camera.Flags[0] = 3;
        // The last byte of the identifier, at 735, shows that its 16 bytes start at 720.
        h.Camera.ARRI_UUID[15] = 0x5A;
        // Product and SubProduct are two neighbouring 16-bit members. Read as one little-endian
        // word at 780, the first forms the low half, giving 0x1234BEEF.
        h.Camera.Product = 0xBEEF;
        h.Camera.SubProduct = 0x1234;
        h.Lens.ND_FilterDensity = 0x0102;
        std::memcpy(h.Lens.LensModel, "Zeiss", 5);
        h.VFX.Size = 56;
        h.VFX.PartnerID = 99;
        h.Clip.CircleTake = 2;
        std::memcpy(h.Clip.CameraClipName, "A001C002", 8);
        h.Sound.TimeCode.TimeCode = 0x10203040;
        // A negative size checks the sign: -5 is stored in two's complement as 0xFFFFFFFB.
        h.Sound.AudioDataSize = -5;
    };
    const auto file = ArriRaw::makeArriFile(fileFields, ArriRaw::Scene::Flat);
    EXPECT_EQ(floatAt(file, 256), 0.5f);
    EXPECT_EQ(peekU32(file, 304), 3u);
    EXPECT_EQ(peekU32(file, 368), 12345u);
    EXPECT_EQ(file[391], 0xFF);
    EXPECT_EQ(file[392], 7);
    EXPECT_EQ(peekU32(file, 424), 0x01020304u);
    EXPECT_EQ(peekU32(file, 616), 0xAABBCCDDu);
    EXPECT_EQ(peekU32(file, 620), 0x11223344u);
    EXPECT_EQ(file[708], 3);
    EXPECT_EQ(file[735], 0x5A);
    EXPECT_EQ(peekU32(file, 780), 0x1234BEEFu);
    // Checks the low byte of 0x0102, which comes first in little-endian order.
    EXPECT_EQ(file[906], 0x02);
    EXPECT_EQ(file[920], 'Z');
    EXPECT_EQ(peekU32(file, 1080), 56u);
    EXPECT_EQ(peekU32(file, 1132), 99u);
    EXPECT_EQ(peekU32(file, 1268), 2u);
    EXPECT_EQ(file[1688], 'A');
    EXPECT_EQ(peekU32(file, 1820), 0x10203040u);
    EXPECT_EQ(peekU32(file, 2000), 0xFFFFFFFBu);
}

TEST(HeaderRecord, FieldsWithoutAValueCarryTheirNotSetMarkers) {
    // Made without edits, so the fields below hold whatever the writer puts where no value was
    // given.
    const auto file = coretest::smallFile();
    ArriRaw::RawImageMetadata metadata;
    ASSERT_EQ(coretest::readError(file, metadata), "");
    const auto& h = metadata.arriFileHeader();
    EXPECT_FALSE(ArriRawMeta::isSet(h.ImageContentInformation.BlackLevel));
    EXPECT_FALSE(ArriRawMeta::isSet(h.ImageContentInformation.ColorMatrix[0]));
    // Offset 128 is ColorMatrix[0]. All ones is a NaN when read as a float and equals nothing,
    // itself included, so the test compares the bits.
    EXPECT_EQ(peekU32(file, 128), 0xFFFFFFFFu) << "the camera's all-ones pattern";
    EXPECT_FALSE(ArriRawMeta::isSet(h.Camera.ExposureTime));
    EXPECT_FALSE(ArriRawMeta::isSet(h.Camera.ExposurePhase));
    EXPECT_FALSE(ArriRawMeta::isSet(h.Lens.ND_FilterType));
    EXPECT_FALSE(ArriRawMeta::isSet(h.Sound.TimeCode.TimeCode));
    // Zero here is an actual size, unlike the marked fields above.
    EXPECT_EQ(h.VFX.Size, 0u);
    EXPECT_TRUE(ArriRawMeta::isSet(0.0f)) << "zero is a value";
    // NaN has to be recognised as such, since a comparison with a marker value would always be
    // false.
    EXPECT_FALSE(ArriRawMeta::isSet(std::nanf("")));
}

} // namespace
