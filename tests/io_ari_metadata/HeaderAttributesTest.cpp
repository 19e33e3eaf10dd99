/*
 * Fills ARRI file headers by hand, passes them to ioari::readAttrs and compares the attributes it
 * leaves in a frame buffer. Two builders supply the input: one header with a recognisable value in
 * its fields, and one whose bytes are nearly all 0xFF, the pattern for values that were not set.
 * The tests start from one of them, change single fields where needed, and check names, order,
 * types and printed values. Field values and expected texts are written out separately, so a
 * change to the full header also needs a change in the long expected list.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ArriRaw/Version.h"
#include "HeaderAttributes.h"
#include "KelFB/FrameBuffer.h"
#include "MetadataFormat.h"

namespace {

using ArriRawMeta::ArriFileHeaderV3;

// One line per attribute: "name=type:value", with strings cut at their first zero byte (their
// full length is checked separately) and floats in the attribute-text number format.
std::vector<std::string> describe(const KelFB::FrameBuffer& fb)
{
    // Keeps the buffer's order, so comparing the result also checks where each attribute stands.
    // The type letter makes an int 2 differ from a float 2, which would otherwise print alike.
    std::vector<std::string> lines;
    for (const auto& a : fb.attributes()) {
        std::string line = a->name() + "=";
        if (auto* s = dynamic_cast<const KelFB::StringAttribute*>(a.get()))
            line += "s:" + std::string(s->value().c_str());
        else if (auto* i = dynamic_cast<const KelFB::IntAttribute*>(a.get()))
            line += "i:" + std::to_string(i->value());
        else if (auto* f = dynamic_cast<const KelFB::FloatAttribute*>(a.get()))
            line += "f:" + ioari::numberText(f->value());
        else if (auto* u = dynamic_cast<const KelFB::UInt64Attribute*>(a.get()))
            line += "u:" + std::to_string(u->value());
        else if (auto* m = dynamic_cast<const KelFB::MatrixAttribute*>(a.get())) {
            // Writes all the matrix elements in storage order, each followed by a comma, so the
            // expected text ends in a comma too.
            line += "m:";
            for (float v : m->value().m) line += ioari::numberText(v) + ",";
        } else
            line += "?";
        // An attribute of some other type is still listed, with "?" as its value, so it causes a
        // mismatch instead of going unnoticed.
        lines.push_back(line);
    }
    return lines;
}

// Copies text into a fixed-size header field whose size is taken from the array type. The rest of
// the field becomes zero, which matters because the attributes keep all bytes of a field. A text
// as long as the field or longer is cut to N bytes and has no zero at the end.
template <std::size_t N>
void setText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    std::memcpy(field, text, std::min(N, std::strlen(text)));
}

ArriFileHeaderV3 notSetHeader()
{
    // Integers become all ones, the floats become NaN and the text fields hold no zero byte.
    // VFX.Size must be put back to 0, because a size of 0xFFFFFFFF counts as covering the whole
    // section and its fields would be looked at. With Flip at 0 no Flip attribute is expected.
    ArriFileHeaderV3 h;
    std::memset(&h, 0xFF, sizeof h);
    h.VFX.Size = 0;
    h.ImageContentInformation.Flip = 0;
    return h;
}

ArriFileHeaderV3 fullHeader()
{
    // The braces set everything to zero first, so a field not assigned below holds 0 and not a
    // not-set marker.
    ArriFileHeaderV3 h{};
    h.HeaderVersion = 3;
    auto& img = h.Image;
    img.Width = 2880;
    img.Height = 1620;
    img.DataType = 1;
    img.DataSpace = 1;
    img.ActiveImage = {0, 0, 2880, 1620};
    // The offsets 2 and 4 set this rectangle apart from ActiveImage, so mixing up the two fields
    // or the order of their members shows.
    img.FullImage = {2, 4, 2880, 1620};
    auto& c = h.ImageContentInformation;
    c.Version = 7;
    c.WhiteBalance = 5600;
    c.GreenTintFactor = 0.25f;
    c.WhiteBalanceFactors[0] = 1.5f, c.WhiteBalanceFactors[1] = 1, c.WhiteBalanceFactors[2] = 2.125f;
    c.WBAppliedInCameraFlag = 0;
    c.ExposureIndex = 800;
    c.BlackLevel = 256;
    // Gives 0, 0.5 and so on up to 5.5. The attribute has 16 elements, and the expected text shows
    // the last four filled with 0, 0, 0, 1.
    for (int i = 0; i < 12; ++i) c.ColorMatrix[i] = static_cast<float>(i) * 0.5f;
    c.ColorMatrixDesatGain = 0.5f;
    c.ColorMatrixDesatOffset = 0.125f;
    c.HighlightDesaturationFlag = 1;
    c.TargetColorSpace = 2;
    c.Sharpness = 100;
    c.LensSqueeze = 2.0f;
    // Flip and CdlApplicationMode are numbers that come out as names: 3 gives "Both" here, and 3
    // gives "ARRI_LOOK_CDL_LOGC" below.
    c.Flip = 3;
    setText(c.LookFile, "look.aml");
    c.Saturation = 1.25f;
    c.CdlSlope[0] = 1, c.CdlSlope[1] = 1.1f, c.CdlSlope[2] = 0.9f;
    c.CdlOffset[0] = 0, c.CdlOffset[1] = -0.01f, c.CdlOffset[2] = 0.02f;
    c.CdlPower[0] = 1, c.CdlPower[1] = 1, c.CdlPower[2] = 1;
    c.PrinterLights[0] = 25, c.PrinterLights[1] = 26, c.PrinterLights[2] = 27;
    c.CdlApplicationMode = 3;
    auto& cam = h.Camera;
    cam.CameraTypeID = 12, cam.CameraRevision = 3, cam.FirmwareVersion = 70101;
    cam.CameraSerialNumber = 4321, cam.CameraID = 77, cam.CameraIndex = 1;
    // Each hex digit stands for one decimal digit: 0x20120315 reads as 2012-03-15 and 0x13453012
    // as 13:45:30.12. Both fields end up in one attribute, SysImageCreationTime.
    cam.SysImageCreationDate = 0x20120315, cam.SysImageCreationTime = 0x13453012;
    // The bytes hold one digit each, lowest first. Read backwards, 0, 3, 5, 0 gives 05:30 and 0,
    // 0, 1, 0 gives 01:00, hence "05:30 UTC 01:00 DST".
    const std::int8_t utc[4] = {0, 3, 5, 0}, dst[4] = {0, 0, 1, 0};
    std::memcpy(cam.SysImageTimeZone.UtcOffset, utc, 4);
    std::memcpy(cam.SysImageTimeZone.DstOffset, dst, 4);
    // The two fields have different scales: 20833 is divided by a million to give 0.020833, and
    // 172800 by a thousand to give 172.8.
    cam.ExposureTime = 20833, cam.ShutterAngle = 172800;
    cam.SpeedRampDuration = 10, cam.SpeedRampStartFrame = 20, cam.SpeedRampEndFrame = 30;
    // Frame rates are stored in thousandths, so 24000 prints as 24 and 23976 as 23.976.
    cam.SensorFps = 24000, cam.ProjectFps = 23976;
    // Two hex digits per part, so this value prints as 01:02:03:04. The time codes below each
    // start with a different byte, so one attribute filled from another's field is noticed.
    cam.Master.TimeCode = 0x01020304;
    cam.Ext_LTC_FreeRun.TimeCode = 0x11000000;
    cam.Ext_VITC_FreeRun.TimeCode = 0x12000000;
    cam.IntFreeRunToD.TimeCode = 0x13000000;
    cam.IntFreeRunUserDefined.TimeCode = 0x14000000;
    cam.RecRunEdgeCode.TimeCode = 0x15000000;
    cam.RecRunClipCode.TimeCode = 0x16000000;
    cam.RecRunRegen.TimeCode = 0x17000000;
    // The low word comes first. With 1 in the high word the number is 4294967296 + 2309737967 =
    // 6604705263, which needs the 64-bit attribute type.
    cam.MagazineSerialNumber[0] = 0x89ABCDEF, cam.MagazineSerialNumber[1] = 0x1;
    setText(cam.CameraType, "ALEXA");
    setText(cam.RecorderType, "SxS");
    // Both low bits are set and give both names, each followed by a space. A later test sets 2
    // alone and gets just "VariFrame ".
    cam.Flags[0] = 3;
    cam.ExposurePhase = 0.5f;
    cam.SubSecondFrameCount = 2;
    // Produces the bytes 00, 11, 22 up to ff. Since each byte is different, a wrong byte order or
    // a misplaced hyphen changes the expected text. The largest, 15 * 0x11 = 255, still fits the
    // type.
    for (int i = 0; i < 16; ++i) cam.ARRI_UUID[i] = static_cast<std::uint8_t>(i * 0x11);
    setText(cam.SupName, "SUP 7.1");
    setText(cam.CameraModel, "ALEXA XT");
    // Has the top bit of 16 set and must print as 65534, not as a negative number.
    cam.Product = 0xFFFE, cam.SubProduct = 2;
    auto& lens = h.Lens;
    lens.FocusUnit = 1, lens.FocusDistance = 3500, lens.FocalLengthMM = 35, lens.LensSerialNumber = 555;
    // Expected as -2, so the stored bits are read as a signed number. FocusDistance with the same
    // bits, in a later test, comes out as a large positive one.
    lens.Aperture = 0xFFFFFFFE;
    lens.ND_FilterType = 1, lens.ND_FilterDensity = 6;
    lens.UV_Filter = 0, lens.IR_Filter = 1, lens.IR_BlackFilter = 2;
    setText(lens.LensModel, "Master Prime 35");
    auto& vfx = h.VFX;
    // Degrees are stored times ten million: 481234567 is 48.1234567 and prints with six
    // significant digits as 48.1235. The flags choose the letter, so North 1 gives N and East 0
    // gives W.
    vfx.Size = 56, vfx.LatitudeNorth = 1, vfx.Latitude = 481234567, vfx.LongitudeEast = 0, vfx.Longitude = 115000000;
    // Positions are in thousandths, so 1500 and 12345 print as 1.5 and 12.345 metres. The
    // orientation values below are in tenths: 900, 5 and 3600 become 90, 0.5 and 360.
    vfx.Position[0] = 1500, vfx.Position[1] = 0, vfx.Position[2] = 12345;
    vfx.Orientation[0] = 900, vfx.Orientation[1] = 5, vfx.Orientation[2] = 3600;
    vfx.MasterFlag = 1, vfx.ChannelInfo = 2, vfx.PartnerID = 99;
    auto& clip = h.Clip;
    clip.CircleTake = 1;
    // Each text in this section is different, so a row that reads its neighbour's field fails.
    setText(clip.ReelName, "A001");
    setText(clip.SceneName, "12B");
    setText(clip.TakeName, "3");
    setText(clip.Director, "Dir");
    setText(clip.DoP, "DoP");
    setText(clip.ProductionName, "Prod");
    setText(clip.Company, "Co");
    setText(clip.Notes, "notes");
    setText(clip.CameraClipName, "A001C003");
    auto& s = h.Sound;
    s.TimeCode.TimeCode = 0x10000000;
    setText(s.SoundFileName, "snd.wav");
    setText(s.SoundRollName, "R1");
    setText(s.SceneFileName, "S1");
    setText(s.TakeFileName, "T1");
    setText(s.Info, "info");
    s.AudioDataSize = 4096;
    return h;
}

TEST(HeaderAttributes, EveryFieldSetGivesAllAttributesInOrder)
{
    KelFB::FrameBuffer fb;
    ioari::readAttrs(fb, fullHeader());
    // The order is part of the check. Sections follow one another as VFX, Clip, Image, Content,
    // Camera, Lens and Sound, with the two general rows last. The SDK version is asked from the
    // linked library, so a new SDK does not break the list.
    const std::vector<std::string> expected = {
        "ARRI-VFX/Longitude=s:11.5 deg W",
        "ARRI-VFX/Latitude=s:48.1235 deg N",
        "ARRI-VFX/Position=s:1.5 0 12.345 (meters)",
        "ARRI-VFX/Orientation=s:90 0.5 360",
        "ARRI-VFX/MasterFlag=s:Master",
        "ARRI-VFX/ChannelInfo=s:Right Eye",
        "ARRI-VFX/PartnerID=s:99",
        "ARRI-Clip/CameraClipName=s:A001C003",
        "ARRI-Clip/Notes=s:notes",
        "ARRI-Clip/Company=s:Co",
        "ARRI-Clip/ProductionName=s:Prod",
        "ARRI-Clip/DoP=s:DoP",
        "ARRI-Clip/Director=s:Dir",
        "ARRI-Clip/TakeName=s:3",
        "ARRI-Clip/SceneName=s:12B",
        "ARRI-Clip/ReelName=s:A001",
        "ARRI-Clip/CircleTake=s:1",
        "ARRI-Image/ActiveImage=s:0 0 2880 1620",
        "ARRI-Image/FullImage=s:2 4 2880 1620",
        "ARRI-Image/DataSpace=s:LogC",
        "ARRI-Image/DataType=s:12 Bit RAW",
        "ARRI-Content/CDL/Slope=s:1 1.1 0.9",
        "ARRI-Content/CDL/Offset=s:0 -0.01 0.02",
        "ARRI-Content/CDL/Power=s:1 1 1",
        "ARRI-Content/PrinterLights=s:25 26 27",
        "ARRI-Content/CdlApplicationMode=s:ARRI_LOOK_CDL_LOGC",
        "ARRI-Content/Saturation=f:1.25",
        "ARRI-Content/LookFile=s:look.aml",
        "ARRI-Content/Flip=s:Both",
        "ARRI-Content/Sharpness=i:100",
        "ARRI-Content/LensSqueeze=f:2",
        "ARRI-Content/TargetColorSpace=s:LogC_WideGamut",
        "ARRI-Content/HighlightDesaturationFlag=s:YES",
        "ARRI-Content/ColorMatrixDesatOffset=f:0.125",
        "ARRI-Content/ColorMatrixDesatGain=f:0.5",
        "ARRI-Content/ColorMatrix=m:0,0.5,1,1.5,2,2.5,3,3.5,4,4.5,5,5.5,0,0,0,1,",
        "ARRI-Content/BlackLevel=i:256",
        "ARRI-Content/ExposureIndex=i:800",
        "ARRI-Content/WBAppliedInCameraFlag=s:NO",
        "ARRI-Content/WhiteBalanceFactors=s:1.5 1 2.125",
        "ARRI-Content/GreenTintFactor=f:0.25",
        "ARRI-Content/WhiteBalance=f:5600",
        "ARRI-Content/Version=i:7",
        "ARRI-Camera/ARRI_UUID=s:00112233-4455-6677-8899-aabbccddeeff",
        "ARRI-Camera/SupName=s:SUP 7.1",
        "ARRI-Camera/CameraModel=s:ALEXA XT",
        "ARRI-Camera/Product=i:65534",
        "ARRI-Camera/SubProduct=i:2",
        "ARRI-Camera/SubSecondFrameCount=i:2",
        "ARRI-Camera/ExposurePhase=f:0.5",
        "ARRI-Camera/Flags=s:MirrorShutterRunning VariFrame ",
        "ARRI-Camera/RecorderType=s:SxS",
        "ARRI-Camera/CameraType=s:ALEXA",
        "ARRI-Camera/MagazineSerialNumber=u:6604705263",
        "ARRI-Camera/RecRunRegen=s:17:00:00:00",
        "ARRI-Camera/RecRunClipCode=s:16:00:00:00",
        "ARRI-Camera/RecRunEdgeCode=s:15:00:00:00",
        "ARRI-Camera/IntFreeRunToD=s:13:00:00:00",
        "ARRI-Camera/IntFreeRunUserDefined=s:14:00:00:00",
        "ARRI-Camera/Ext_VITC_FreeRun=s:12:00:00:00",
        "ARRI-Camera/Ext_LTC_FreeRun=s:11:00:00:00",
        "ARRI-Camera/Master=s:01:02:03:04",
        "ARRI-Camera/ProjectFps=f:23.976",
        "ARRI-Camera/SensorFps=f:24",
        "ARRI-Camera/SpeedRampEndFrame=i:30",
        "ARRI-Camera/SpeedRampStartFrame=i:20",
        "ARRI-Camera/SpeedRampDuration=i:10",
        "ARRI-Camera/ShutterAngle=f:172.8",
        "ARRI-Camera/ExposureTime=f:0.020833",
        "ARRI-Camera/SysImageTimeZone=s:05:30 UTC 01:00 DST",
        "ARRI-Camera/SysImageCreationTime=s:2012-03-15 13:45:30.12",
        "ARRI-Camera/CameraIndex=i:1",
        "ARRI-Camera/CameraID=i:77",
        "ARRI-Camera/CameraSerialNumber=i:4321",
        "ARRI-Camera/FirmwareVersion=i:70101",
        "ARRI-Camera/CameraRevision=i:3",
        "ARRI-Camera/CameraTypeID=i:12",
        "ARRI-Lens/LensModel=s:Master Prime 35",
        "ARRI-Lens/IR_BlackFilter=i:2",
        "ARRI-Lens/IR_Filter=i:1",
        "ARRI-Lens/UV_Filter=i:0",
        "ARRI-Lens/ND_FilterType=i:1",
        "ARRI-Lens/ND_FilterDensity=i:6",
        "ARRI-Lens/Aperture=f:-2",
        "ARRI-Lens/LensSerialNumber=i:555",
        "ARRI-Lens/FocalLengthMM=i:35",
        "ARRI-Lens/FocusDistance=f:3500",
        "ARRI-Lens/FocusUnit=s:Meter",
        "ARRI-Sound/AudioDataSize=i:4096",
        "ARRI-Sound/Info=s:info",
        "ARRI-Sound/TakeFileName=s:T1",
        "ARRI-Sound/SceneFileName=s:S1",
        "ARRI-Sound/SoundRollName=s:R1",
        "ARRI-Sound/SoundFileName=s:snd.wav",
        "ARRI-Sound/TimeCode=s:10:00:00:00",
        "ARRI/Version=i:3",
        "ARRI/RAWSDKVersion=s:" + std::string(ArriRaw::getArriRawSDKVersion().versionText),
    };
    EXPECT_EQ(describe(fb), expected);
    // Repeats the length of the list as a number; the replacement test further down relies on the
    // same 97 when it expects 98.
    EXPECT_EQ(fb.attributes().size(), 97u);
}

TEST(HeaderAttributes, NotSetMarkersLeaveOnlyTheAlwaysRows)
{
    KelFB::FrameBuffer fb;
    ioari::readAttrs(fb, notSetHeader());
    std::vector<std::string> names;
    // Only the names are compared, because this test is about which rows appear. A few values are
    // checked one by one further down.
    for (const auto& a : fb.attributes()) names.push_back(a->name());
    // Rows listed here are written whatever the field holds. No VFX row, time code or frame rate
    // is among them, as those are left out when not set.
    const std::vector<std::string> expected = {
        "ARRI-Clip/CameraClipName", "ARRI-Clip/Notes", "ARRI-Clip/Company", "ARRI-Clip/ProductionName",
        "ARRI-Clip/DoP", "ARRI-Clip/Director", "ARRI-Clip/TakeName", "ARRI-Clip/SceneName", "ARRI-Clip/ReelName",
        "ARRI-Clip/CircleTake", "ARRI-Image/ActiveImage", "ARRI-Image/FullImage", "ARRI-Image/DataSpace",
        "ARRI-Image/DataType", "ARRI-Content/LookFile", "ARRI-Content/Sharpness", "ARRI-Content/LensSqueeze",
        "ARRI-Content/TargetColorSpace", "ARRI-Content/HighlightDesaturationFlag", "ARRI-Content/ExposureIndex",
        "ARRI-Content/WBAppliedInCameraFlag", "ARRI-Content/WhiteBalanceFactors", "ARRI-Content/Version",
        "ARRI-Camera/ARRI_UUID", "ARRI-Camera/SupName", "ARRI-Camera/CameraModel", "ARRI-Camera/Product",
        "ARRI-Camera/SubProduct", "ARRI-Camera/Flags", "ARRI-Camera/RecorderType", "ARRI-Camera/CameraType",
        "ARRI-Camera/CameraIndex", "ARRI-Camera/CameraID", "ARRI-Camera/FirmwareVersion",
        "ARRI-Camera/CameraRevision", "ARRI-Camera/CameraTypeID", "ARRI-Lens/LensModel",
        "ARRI-Sound/AudioDataSize", "ARRI-Sound/Info", "ARRI-Sound/TakeFileName", "ARRI-Sound/SceneFileName",
        "ARRI-Sound/SoundRollName", "ARRI-Sound/SoundFileName", "ARRI/Version", "ARRI/RAWSDKVersion",
    };
    EXPECT_EQ(names, expected);
    // Values that are printed although every byte is 0xFF.
    const auto* dataType = fb.attribute<std::string>("ARRI-Image/DataType");
    // Ends the test if the row is missing, since the next line uses the pointer.
    ASSERT_NE(dataType, nullptr);
    // A number with no matching name leaves the text empty, but the row itself stays.
    EXPECT_EQ(dataType->value(), "");
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Content/TargetColorSpace")->value(), "");
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Camera/Flags")->value(), "MirrorShutterRunning VariFrame ");
    // Image rectangles have no not-set check, so all ones prints as the largest unsigned 32-bit
    // number, four times.
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Image/ActiveImage")->value(), "4294967295 4294967295 4294967295 4294967295");
    EXPECT_EQ(fb.attribute<int>("ARRI-Camera/Product")->value(), 65535);
    // The field is 24 bytes long and holds no zero byte, so the whole field is returned and
    // nothing beyond it.
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Clip/CameraClipName")->value(), std::string(24, '\xff'));
}

TEST(HeaderAttributes, VfxFieldsNeedTheSectionToCoverThem)
{
    // The sizes come in pairs around a field's end: Latitude needs 12 bytes, Longitude 20 and
    // PartnerID 56, and one byte less leaves the row out. The last case shows that a size of all
    // ones is taken as a large number and not as a marker. The names stand in the buffer's order,
    // so Longitude precedes Latitude although it needs more bytes.
    const struct {
        std::uint32_t size;
        std::vector<std::string> names;
    } cases[] = {
        {11, {}},
        {12, {"ARRI-VFX/Latitude"}},
        {19, {"ARRI-VFX/Latitude"}},
        {20, {"ARRI-VFX/Longitude", "ARRI-VFX/Latitude"}},
        {55, {"ARRI-VFX/Longitude", "ARRI-VFX/Latitude", "ARRI-VFX/Position", "ARRI-VFX/Orientation",
              "ARRI-VFX/MasterFlag", "ARRI-VFX/ChannelInfo"}},
        {56, {"ARRI-VFX/Longitude", "ARRI-VFX/Latitude", "ARRI-VFX/Position", "ARRI-VFX/Orientation",
              "ARRI-VFX/MasterFlag", "ARRI-VFX/ChannelInfo", "ARRI-VFX/PartnerID"}},
        {0xFFFFFFFF, {"ARRI-VFX/Longitude", "ARRI-VFX/Latitude", "ARRI-VFX/Position", "ARRI-VFX/Orientation",
                      "ARRI-VFX/MasterFlag", "ARRI-VFX/ChannelInfo", "ARRI-VFX/PartnerID"}},
    };
    for (const auto& c : cases) {
        // Header and buffer are both new in each round, so rows from a larger size cannot remain
        // for the next one.
        ArriFileHeaderV3 h = fullHeader();
        h.VFX.Size = c.size;
        KelFB::FrameBuffer fb;
        ioari::readAttrs(fb, h);
        std::vector<std::string> vfx;
        for (const auto& a : fb.attributes())
            if (a->name().rfind("ARRI-VFX/", 0) == 0) vfx.push_back(a->name());
        EXPECT_EQ(vfx, c.names) << "VFX.Size " << c.size;
    }
}

TEST(HeaderAttributes, ConditionsTestTheStoredValue)
{
    // Starts from the full header, so a row that goes missing is due to the one field changed for
    // it.
    ArriFileHeaderV3 h = fullHeader();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    h.ImageContentInformation.CdlSlope[0] = nan;   // red not set: no attribute
    h.ImageContentInformation.CdlOffset[1] = nan;  // green alone: printed
    // All ones means not set for this field and for the two frame rates below, and it is tested
    // before any scaling.
    h.ImageContentInformation.WhiteBalance = 0xFFFFFFFF;
    h.Camera.SensorFps = 0xFFFFFFFF;
    h.Camera.ProjectFps = 0xFFFFFFFF;
    // An unknown number is handled differently per field: 7 here keeps the row with an empty text,
    // while Flip 4 below drops the row.
    h.ImageContentInformation.CdlApplicationMode = 7;
    h.ImageContentInformation.Flip = 4;
    // All ones in the high word alone is enough to leave the serial number out, although the low
    // word still holds a value.
    h.Camera.MagazineSerialNumber[1] = 0xFFFFFFFF;
    // One below the not-set value, so the row must appear. A float cannot hold 4294967294 exactly
    // and rounds it to 4294967296, which is the number expected below.
    h.Lens.FocusDistance = 0xFFFFFFFE;
    // Not a special value for the reader: 7 gives "Meter", the same text as the 1 in the full
    // header.
    h.Lens.FocusUnit = 7;
    // Zero is a valid time code and not a marker, so the row is kept and prints 00:00:00:00.
    h.Camera.Master.TimeCode = 0;
    h.Camera.Flags[0] = 2;
    KelFB::FrameBuffer fb;
    ioari::readAttrs(fb, h);
    EXPECT_EQ(fb.findAttribute("ARRI-Content/CDL/Slope"), nullptr);
    // Only the first of the three values decides whether the row exists. A NaN in second place is
    // printed as "nan" between the other two.
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Content/CDL/Offset")->value(), "0 nan 0.02");
    for (const char* absent : {"ARRI-Content/WhiteBalance", "ARRI-Camera/SensorFps", "ARRI-Camera/ProjectFps",
                               "ARRI-Content/Flip", "ARRI-Camera/MagazineSerialNumber"})
        EXPECT_EQ(fb.findAttribute(absent), nullptr) << absent;
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Content/CdlApplicationMode")->value(), "");
    EXPECT_EQ(fb.attribute<float>("ARRI-Lens/FocusDistance")->value(), 4294967296.0f);
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Lens/FocusUnit")->value(), "Meter");
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Camera/Master")->value(), "00:00:00:00");
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Camera/Flags")->value(), "VariFrame ");
}

TEST(HeaderAttributes, TextsKeepTheirFullLengthAndReplaceOlderAttributes)
{
    KelFB::FrameBuffer fb;
    // Has the type int on purpose: the name alone decides what is replaced, and the row becomes a
    // string.
    fb.newAttribute<int>("ARRI-Clip/Notes", 1);  // replaced, and moved to its place in the list
    fb.newAttribute<int>("Other", 2);            // left alone
    ioari::readAttrs(fb, fullHeader());
    // A second read into the same buffer must replace the rows of the first. The total stays at 97
    // plus "Other", which makes 98.
    ioari::readAttrs(fb, fullHeader());
    EXPECT_EQ(fb.attributes().size(), 98u);
    // "Other" was added second and is now first, which shows that the old Notes row was taken out
    // of its place and not overwritten there.
    EXPECT_EQ(fb.attributes().front()->name(), "Other");
    const auto* notes = fb.attribute<std::string>("ARRI-Clip/Notes");
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->value().size(), 256u);
    // The length 6 is needed to include the zero byte; without it the string would stop after
    // "notes", have five characters and not match.
    EXPECT_EQ(notes->value().substr(0, 6), std::string("notes\0", 6));
    EXPECT_EQ(fb.attribute<std::string>("ARRI/RAWSDKVersion")->value().size(), 256u);
    // This text is built from the 16 bytes and is not a copied field, so it has no padding: 32 hex
    // digits and 4 hyphens make 36.
    EXPECT_EQ(fb.attribute<std::string>("ARRI-Camera/ARRI_UUID")->value().size(), 36u);
}

} // namespace
