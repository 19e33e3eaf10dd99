/*
 * Lays out the file header as nested sections whose order, widths and reserved arrays reproduce
 * the stored offsets, so a whole header can be copied at once and its fields read by name. The
 * records hold raw stored values: nothing here checks, converts or swaps them, so range tests
 * belong to the code that reads them. The assertions at the end pin record sizes and field
 * offsets, so a member that is inserted, dropped or resized stops the build instead of silently
 * shifting what follows.
 */
#pragma once
// The 4096-byte header at the start of every .ari file, as a plain record with the file's layout
// byte for byte. All multi-byte values are little-endian; the record is filled by memcpy from the
// file bytes, so it only describes files on a little-endian host (every target we build for).
// Bytes that nothing reads are kept as reservedNNN arrays, NNN being their offset in the file.
#include <bit>
#include <cstddef>
#include <cstdint>

namespace ArriRawMeta {

// A rectangle on the sensor: position, then size in pixels.
struct SensorArea {
    // The fields are unsigned 32-bit, so X + Width can wrap around; widen before adding values
    // from an unchecked header.
    uint32_t X;
    uint32_t Y;
    uint32_t Width;
    uint32_t Height;
};

// A time code in packed BCD (hh mm ss ff, one byte each, tens in the high nibble).
struct TC_Struct {
    // In BCD a byte of 0x23 means 23, not 35.
    uint32_t TimeCode;
    // Fills the record to 16 bytes, the spacing of the codes in CameraSection: 424, 440, 456 and
    // so on.
    uint8_t Reserved[12];
};

// One signed decimal digit per byte: minutes units, minutes tens, hours units, hours tens.
struct TimeZone {
    // The smallest digit comes first: 0, 3, 5, 0 reads as 05:30.
    int8_t UtcOffset[4];
    int8_t DstOffset[4];
};

// Offsets 20..87.
struct ImageSection {
    uint32_t Width;
    uint32_t Height;
    // Decides the size of the samples: 2880 of them take 4320 bytes when packed at 12 bits, 5760
    // in either 16-bit form.
    uint32_t DataType;    // 1 = 12-bit packed, 2 = 12-bit in 16-bit words, 4 = 16-bit
    uint32_t DataSpace;   // 0 = linear, 1 = LogC
    SensorArea ActiveImage;
    SensorArea FullImage;
    // 68 + 20 = 88, where the next section starts.
    uint8_t reserved068[20];
};

// Offsets 88..355: rendering and colour metadata.
struct ImageContentInformationSection {
    uint32_t Version;
    uint32_t WhiteBalance;             // Kelvin
    float GreenTintFactor;
    // The decoder's limits take gains above 0 and up to 64.
    float WhiteBalanceFactors[3];      // red, green, blue gains
    uint32_t WBAppliedInCameraFlag;
    // setFromFileHeader uses this as the ISO when it is in 50..12800, and 800 otherwise.
    int32_t ExposureIndex;
    int32_t BlackLevel;
    uint8_t reserved124[4];
    // Row r, column c is element r * 4 + c, so row 1, column 2 is element 6. NaN compares unequal
    // even to itself, so test the first element with isnan, not with ==.
    float ColorMatrix[12];             // 3 rows of 4, row by row; NaN first element = none
    float ColorMatrixDesatGain;
    float ColorMatrixDesatOffset;
    uint32_t HighlightDesaturationFlag;
    // The file's own numbering, not a ColorSpace value: 3 here is LogC_Film, whose enumerator is
    // 4.
    uint32_t TargetColorSpace;
    int32_t Sharpness;
    float LensSqueeze;
    // The values combine as bits, 3 being 1 | 2, so each direction can be tested with a mask.
    uint32_t Flip;                     // 1 horizontal, 2 vertical, 3 both
    // A fixed-width field: text that fills all 32 bytes leaves no room for a terminator, so bound
    // every read by the array's size. The same goes for the other char arrays in these records.
    char LookFile[32];
    uint8_t reserved236[16];
    float Saturation;
    // In the ASC CDL the three sets combine per channel as (in * slope + offset) ^ power, so slope
    // 1, offset 0 and power 1 change nothing.
    float CdlSlope[3];
    float CdlOffset[3];
    float CdlPower[3];
    float PrinterLights[3];
    uint32_t CdlApplicationMode;
    // 308 + 48 = 356, the start of the camera section.
    uint8_t reserved308[48];
};

// Offsets 356..883.
struct CameraSection {
    int32_t CameraTypeID;
    int32_t CameraRevision;
    int32_t FirmwareVersion;
    int32_t CameraSerialNumber;
    int32_t CameraID;
    int32_t CameraIndex;
    // Century and year are separate BCD bytes: 2015 is 0x20 and 0x15.
    uint32_t SysImageCreationDate;     // BCD: century, year, month, day
    uint32_t SysImageCreationTime;     // BCD: hours, minutes, seconds, sub-seconds
    TimeZone SysImageTimeZone;
    // An exposure of 1/50 second is 20000.
    uint32_t ExposureTime;             // microseconds
    // 180 degrees is 180000.
    uint32_t ShutterAngle;             // 1/1000 degree
    int32_t SpeedRampDuration;
    int32_t SpeedRampStartFrame;
    int32_t SpeedRampEndFrame;
    // Thousandths keep fractional rates in an integer: 23.976 frames per second is 23976.
    uint32_t SensorFps;                // 1/1000 frame per second
    uint32_t ProjectFps;               // 1/1000 frame per second
    // Eight codes of 16 bytes run from here, filling offsets 424..551.
    TC_Struct Master;
    TC_Struct Ext_LTC_FreeRun;
    TC_Struct Ext_VITC_FreeRun;
    TC_Struct IntFreeRunToD;
    TC_Struct IntFreeRunUserDefined;
    TC_Struct RecRunEdgeCode;
    TC_Struct RecRunClipCode;
    TC_Struct RecRunRegen;
    uint8_t reserved552[64];
    // Kept as two halves because a uint64_t member would need 8-byte alignment, and the section
    // starts at 356, which is not a multiple of 8; padding would move the fields. Widen the high
    // half before shifting it by 32.
    uint32_t MagazineSerialNumber[2];  // 64-bit number, low half first
    uint8_t reserved624[44];
    char CameraType[8];
    char RecorderType[32];
    uint8_t Flags[4];                  // byte 0: bit 0 mirror shutter, bit 1 variable frame rate
    float ExposurePhase;
    int32_t SubSecondFrameCount;
    uint8_t ARRI_UUID[16];
    char SupName[24];
    char CameraModel[20];
    // Two 16-bit fields share the four bytes at 780, which keeps the following offsets on 4-byte
    // boundaries.
    uint16_t Product;
    uint16_t SubProduct;
    uint8_t reserved784[100];
};

// Offsets 884..1079.
struct LensSection {
    uint32_t FocusUnit;                // 0 foot, else metre
    uint32_t FocusDistance;
    int32_t FocalLengthMM;
    int32_t LensSerialNumber;
    int32_t Aperture;
    uint16_t ND_FilterType;
    uint16_t ND_FilterDensity;
    int32_t UV_Filter;
    int32_t IR_Filter;
    int32_t IR_BlackFilter;
    char LensModel[32];
    // 952 + 128 = 1080, the start of the VFX section.
    uint8_t reserved952[128];
};

// Offsets 1080..1267. Size says how many bytes of this section are valid, Size itself included.
struct VFXSection {
    // Compare this with the end of a field before using it: Latitude occupies bytes 8..11 of the
    // section, so it needs a Size of at least 12.
    uint32_t Size;
    uint32_t LatitudeNorth;
    // Unsigned, so the number itself carries no sign: 48.1 degrees is 481000000.
    uint32_t Latitude;                 // 1e-7 degree
    uint32_t LongitudeEast;
    uint32_t Longitude;                // 1e-7 degree
    uint32_t Position[3];              // millimetres
    // A value of 90.0 is stored as 900.
    uint32_t Orientation[3];           // tenths
    uint32_t MasterFlag;
    uint32_t ChannelInfo;
    uint32_t PartnerID;
    // 1136 + 132 = 1268, the start of the clip section.
    uint8_t reserved1136[132];
};

// Offsets 1268..1819.
struct ClipSection {
    uint32_t CircleTake;
    char ReelName[8];
    char SceneName[16];
    char TakeName[8];
    char Director[32];
    char DoP[32];
    char ProductionName[32];
    char Company[32];
    char Notes[256];
    char CameraClipName[24];
    // 1712 + 108 = 1820, the start of the sound section.
    uint8_t reserved1712[108];
};

// Offsets 1820..2003.
struct SoundSection {
    TC_Struct TimeCode;
    char SoundFileName[32];
    char SoundRollName[32];
    char SceneFileName[32];
    char TakeFileName[32];
    char Info[32];
    uint8_t reserved1996[4];
    // Signed, so a damaged header can hold a negative value; test it before using it as a length.
    int32_t AudioDataSize;
};

struct ArriFileHeaderV3 {
    // Four characters without a terminator: compare exactly four bytes, not as a C string.
    char Magic[4];                     // "ARRI"
    // Read as a number on a little-endian host, the two byte orders are 0x78563412 and 0x12345678.
    uint32_t ByteOrder;                // bytes 12 34 56 78 or 78 56 34 12
    // Comes straight from the file, so compare it with the file's size before adding it to a
    // pointer.
    uint32_t ImageDataOffset;
    uint32_t HeaderVersion;
    uint32_t HeaderSize;
    ImageSection Image;
    ImageContentInformationSection ImageContentInformation;
    CameraSection Camera;
    LensSection Lens;
    VFXSection VFX;
    ClipSection Clip;
    SoundSection Sound;
    // 2004 + 2092 = 4096, which completes the header.
    uint8_t reserved2004[2092];
};

static_assert(sizeof(SensorArea) == 16);
static_assert(sizeof(TC_Struct) == 16);
static_assert(sizeof(TimeZone) == 8);
// The members are 1, 2 or 4 bytes wide and fall on their natural boundaries, so the total is
// reached without padding.
static_assert(sizeof(ArriFileHeaderV3) == 4096);
static_assert(std::endian::native == std::endian::little, "the record is the file's bytes, read as a little-endian host reads them");

// #field puts the member's path into the message, so a failed build names the field that moved.
// Offsets count from the start of the file, not of the section.
#define ARRIRAWMETA_AT(field, offset) static_assert(offsetof(ArriFileHeaderV3, field) == (offset), #field)
ARRIRAWMETA_AT(Magic, 0);
ARRIRAWMETA_AT(ByteOrder, 4);
ARRIRAWMETA_AT(ImageDataOffset, 8);
ARRIRAWMETA_AT(HeaderVersion, 12);
ARRIRAWMETA_AT(HeaderSize, 16);

ARRIRAWMETA_AT(Image, 20);
ARRIRAWMETA_AT(Image.Width, 20);
ARRIRAWMETA_AT(Image.Height, 24);
ARRIRAWMETA_AT(Image.DataType, 28);
ARRIRAWMETA_AT(Image.DataSpace, 32);
ARRIRAWMETA_AT(Image.ActiveImage, 36);
ARRIRAWMETA_AT(Image.ActiveImage.Width, 44);
ARRIRAWMETA_AT(Image.FullImage, 52);
ARRIRAWMETA_AT(Image.FullImage.Width, 60);
ARRIRAWMETA_AT(Image.FullImage.Height, 64);
// Checking where a reserved array starts also fixes where the named fields before it end.
ARRIRAWMETA_AT(Image.reserved068, 68);

ARRIRAWMETA_AT(ImageContentInformation, 88);
ARRIRAWMETA_AT(ImageContentInformation.Version, 88);
ARRIRAWMETA_AT(ImageContentInformation.WhiteBalance, 92);
ARRIRAWMETA_AT(ImageContentInformation.GreenTintFactor, 96);
ARRIRAWMETA_AT(ImageContentInformation.WhiteBalanceFactors, 100);
ARRIRAWMETA_AT(ImageContentInformation.WBAppliedInCameraFlag, 112);
ARRIRAWMETA_AT(ImageContentInformation.ExposureIndex, 116);
ARRIRAWMETA_AT(ImageContentInformation.BlackLevel, 120);
ARRIRAWMETA_AT(ImageContentInformation.reserved124, 124);
ARRIRAWMETA_AT(ImageContentInformation.ColorMatrix, 128);
ARRIRAWMETA_AT(ImageContentInformation.ColorMatrixDesatGain, 176);
ARRIRAWMETA_AT(ImageContentInformation.ColorMatrixDesatOffset, 180);
ARRIRAWMETA_AT(ImageContentInformation.HighlightDesaturationFlag, 184);
ARRIRAWMETA_AT(ImageContentInformation.TargetColorSpace, 188);
ARRIRAWMETA_AT(ImageContentInformation.Sharpness, 192);
ARRIRAWMETA_AT(ImageContentInformation.LensSqueeze, 196);
ARRIRAWMETA_AT(ImageContentInformation.Flip, 200);
ARRIRAWMETA_AT(ImageContentInformation.LookFile, 204);
ARRIRAWMETA_AT(ImageContentInformation.reserved236, 236);
ARRIRAWMETA_AT(ImageContentInformation.Saturation, 252);
ARRIRAWMETA_AT(ImageContentInformation.CdlSlope, 256);
ARRIRAWMETA_AT(ImageContentInformation.CdlOffset, 268);
ARRIRAWMETA_AT(ImageContentInformation.CdlPower, 280);
ARRIRAWMETA_AT(ImageContentInformation.PrinterLights, 292);
ARRIRAWMETA_AT(ImageContentInformation.CdlApplicationMode, 304);
ARRIRAWMETA_AT(ImageContentInformation.reserved308, 308);

ARRIRAWMETA_AT(Camera, 356);
ARRIRAWMETA_AT(Camera.CameraTypeID, 356);
ARRIRAWMETA_AT(Camera.CameraRevision, 360);
ARRIRAWMETA_AT(Camera.FirmwareVersion, 364);
ARRIRAWMETA_AT(Camera.CameraSerialNumber, 368);
ARRIRAWMETA_AT(Camera.CameraID, 372);
ARRIRAWMETA_AT(Camera.CameraIndex, 376);
ARRIRAWMETA_AT(Camera.SysImageCreationDate, 380);
ARRIRAWMETA_AT(Camera.SysImageCreationTime, 384);
ARRIRAWMETA_AT(Camera.SysImageTimeZone, 388);
ARRIRAWMETA_AT(Camera.SysImageTimeZone.UtcOffset, 388);
ARRIRAWMETA_AT(Camera.SysImageTimeZone.DstOffset, 392);
ARRIRAWMETA_AT(Camera.ExposureTime, 396);
ARRIRAWMETA_AT(Camera.ShutterAngle, 400);
ARRIRAWMETA_AT(Camera.SpeedRampDuration, 404);
ARRIRAWMETA_AT(Camera.SpeedRampStartFrame, 408);
ARRIRAWMETA_AT(Camera.SpeedRampEndFrame, 412);
ARRIRAWMETA_AT(Camera.SensorFps, 416);
ARRIRAWMETA_AT(Camera.ProjectFps, 420);
ARRIRAWMETA_AT(Camera.Master, 424);
ARRIRAWMETA_AT(Camera.Ext_LTC_FreeRun, 440);
ARRIRAWMETA_AT(Camera.Ext_VITC_FreeRun, 456);
ARRIRAWMETA_AT(Camera.IntFreeRunToD, 472);
ARRIRAWMETA_AT(Camera.IntFreeRunUserDefined, 488);
ARRIRAWMETA_AT(Camera.RecRunEdgeCode, 504);
ARRIRAWMETA_AT(Camera.RecRunClipCode, 520);
ARRIRAWMETA_AT(Camera.RecRunRegen, 536);
ARRIRAWMETA_AT(Camera.reserved552, 552);
ARRIRAWMETA_AT(Camera.MagazineSerialNumber, 616);
ARRIRAWMETA_AT(Camera.reserved624, 624);
ARRIRAWMETA_AT(Camera.CameraType, 668);
ARRIRAWMETA_AT(Camera.RecorderType, 676);
ARRIRAWMETA_AT(Camera.Flags, 708);
ARRIRAWMETA_AT(Camera.ExposurePhase, 712);
ARRIRAWMETA_AT(Camera.SubSecondFrameCount, 716);
ARRIRAWMETA_AT(Camera.ARRI_UUID, 720);
ARRIRAWMETA_AT(Camera.SupName, 736);
ARRIRAWMETA_AT(Camera.CameraModel, 760);
ARRIRAWMETA_AT(Camera.Product, 780);
ARRIRAWMETA_AT(Camera.SubProduct, 782);
ARRIRAWMETA_AT(Camera.reserved784, 784);

ARRIRAWMETA_AT(Lens, 884);
ARRIRAWMETA_AT(Lens.FocusUnit, 884);
ARRIRAWMETA_AT(Lens.FocusDistance, 888);
ARRIRAWMETA_AT(Lens.FocalLengthMM, 892);
ARRIRAWMETA_AT(Lens.LensSerialNumber, 896);
ARRIRAWMETA_AT(Lens.Aperture, 900);
ARRIRAWMETA_AT(Lens.ND_FilterType, 904);
ARRIRAWMETA_AT(Lens.ND_FilterDensity, 906);
ARRIRAWMETA_AT(Lens.UV_Filter, 908);
ARRIRAWMETA_AT(Lens.IR_Filter, 912);
ARRIRAWMETA_AT(Lens.IR_BlackFilter, 916);
ARRIRAWMETA_AT(Lens.LensModel, 920);
ARRIRAWMETA_AT(Lens.reserved952, 952);

ARRIRAWMETA_AT(VFX, 1080);
ARRIRAWMETA_AT(VFX.Size, 1080);
ARRIRAWMETA_AT(VFX.LatitudeNorth, 1084);
ARRIRAWMETA_AT(VFX.Latitude, 1088);
ARRIRAWMETA_AT(VFX.LongitudeEast, 1092);
ARRIRAWMETA_AT(VFX.Longitude, 1096);
ARRIRAWMETA_AT(VFX.Position, 1100);
ARRIRAWMETA_AT(VFX.Orientation, 1112);
ARRIRAWMETA_AT(VFX.MasterFlag, 1124);
ARRIRAWMETA_AT(VFX.ChannelInfo, 1128);
ARRIRAWMETA_AT(VFX.PartnerID, 1132);
ARRIRAWMETA_AT(VFX.reserved1136, 1136);

ARRIRAWMETA_AT(Clip, 1268);
ARRIRAWMETA_AT(Clip.CircleTake, 1268);
ARRIRAWMETA_AT(Clip.ReelName, 1272);
ARRIRAWMETA_AT(Clip.SceneName, 1280);
ARRIRAWMETA_AT(Clip.TakeName, 1296);
ARRIRAWMETA_AT(Clip.Director, 1304);
ARRIRAWMETA_AT(Clip.DoP, 1336);
ARRIRAWMETA_AT(Clip.ProductionName, 1368);
ARRIRAWMETA_AT(Clip.Company, 1400);
ARRIRAWMETA_AT(Clip.Notes, 1432);
ARRIRAWMETA_AT(Clip.CameraClipName, 1688);
ARRIRAWMETA_AT(Clip.reserved1712, 1712);

ARRIRAWMETA_AT(Sound, 1820);
ARRIRAWMETA_AT(Sound.TimeCode, 1820);
ARRIRAWMETA_AT(Sound.SoundFileName, 1836);
ARRIRAWMETA_AT(Sound.SoundRollName, 1868);
ARRIRAWMETA_AT(Sound.SceneFileName, 1900);
ARRIRAWMETA_AT(Sound.TakeFileName, 1932);
ARRIRAWMETA_AT(Sound.Info, 1964);
ARRIRAWMETA_AT(Sound.reserved1996, 1996);
ARRIRAWMETA_AT(Sound.AudioDataSize, 2000);
// The last member's offset, together with the total size, fixes the length of the tail.
ARRIRAWMETA_AT(reserved2004, 2004);
#undef ARRIRAWMETA_AT

} // namespace ArriRawMeta
