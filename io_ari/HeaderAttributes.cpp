/*
 * Copies the parsed file header onto a frame as named attributes, grouped by a prefix for each
 * section. readAttrs calls one reader per section, and these go through small helpers that fix the
 * attribute's type, such as string, int or float. Many fields are tested with isSet first and
 * leave no attribute when unset, while others are written in any case, so code that looks
 * attributes up must cope with absent ones. The VFX section is gated by its byte count instead.
 */
#include "HeaderAttributes.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "ArriRaw/ArriRawUtils.h"
#include "ArriRaw/Version.h"
#include "ArriRawMeta/HeaderMarkers.h"
#include "KelMath/Mat44.h"
#include "MetadataFormat.h"

namespace ioari {

using ArriRawMeta::isSet;

namespace {

// A string attribute from a byte field; the camera UUID is written as its text form instead.
void setAttribute(KelFB::FrameBuffer& fb, const std::string& name, const void* bytes, std::uint64_t size)
{
    // uuidText gets the pointer without the size, so `bytes` must span the whole binary UUID. The
    // choice goes by the attribute's name: renaming it at the call in readCamera alone would send
    // the raw bytes through byteFieldText.
    if (name == "ARRI-Camera/ARRI_UUID")
        fb.newAttribute<std::string>(name, uuidText(static_cast<const std::uint8_t*>(bytes)));
    else
        fb.newAttribute<std::string>(name, byteFieldText(bytes, size));
}

// N is the declared length of the field, deduced from the array: a char[32] passes 32. It matches
// char arrays only; a pointer or an array of another type has to give its size through the
// overload above.
template <std::size_t N>
void setAttribute(KelFB::FrameBuffer& fb, const std::string& name, const char (&field)[N])
{
    setAttribute(fb, name, field, N);
}

void setTimecode(KelFB::FrameBuffer& fb, const char* name, const ArriRawMeta::TC_Struct& tc)
{
    // An unset timecode leaves no attribute at all, not an empty string.
    if (!isSet(tc.TimeCode)) return;
    fb.newAttribute<std::string>(name, timecodeText(tc.TimeCode));
}

// X, Y, Width, Height in that order: an area of 2880 by 1620 at 0,0 becomes "0 0 2880 1620".
std::string sensorAreaString(const ArriRawMeta::SensorArea& area)
{
    return std::to_string(area.X) + " " + std::to_string(area.Y) + " " + std::to_string(area.Width) + " " +
           std::to_string(area.Height);
}

void addString(KelFB::FrameBuffer& fb, const char* name, std::string value)
{
    fb.newAttribute<std::string>(name, std::move(value));
}
void addInt(KelFB::FrameBuffer& fb, const char* name, int value) { fb.newAttribute<int>(name, value); }
void addFloat(KelFB::FrameBuffer& fb, const char* name, float value) { fb.newAttribute<float>(name, value); }

void readVfx(KelFB::FrameBuffer& fb, const ArriRawMeta::VFXSection& vfx)
{
    // A field counts only when the section's valid byte count covers all of its bytes.
    const std::uint32_t size = vfx.Size;
    // The tests do not depend on each other. A Size of 48 yields the fields up to MasterFlag but
    // not ChannelInfo, which needs 52; a Size of 12 yields Latitude alone.
    if (size >= 20) addString(fb, "ARRI-VFX/Longitude", hemisphereText(vfx.Longitude, vfx.LongitudeEast != 0, 'E', 'W'));
    if (size >= 12) addString(fb, "ARRI-VFX/Latitude", hemisphereText(vfx.Latitude, vfx.LatitudeNorth != 0, 'N', 'S'));
    if (size >= 32) addString(fb, "ARRI-VFX/Position", scaledTripleText(vfx.Position, 1000.0, " (meters)"));
    if (size >= 44) addString(fb, "ARRI-VFX/Orientation", scaledTripleText(vfx.Orientation, 10.0, ""));
    if (size >= 48) addString(fb, "ARRI-VFX/MasterFlag", stereoRoleText(vfx.MasterFlag));
    if (size >= 52) addString(fb, "ARRI-VFX/ChannelInfo", stereoChannelText(vfx.ChannelInfo));
    if (size >= 56) addString(fb, "ARRI-VFX/PartnerID", std::to_string(vfx.PartnerID));
}

void readClip(KelFB::FrameBuffer& fb, const ArriRawMeta::ClipSection& clip)
{
    // The text fields are written without an isSet test, so these attributes exist for each file,
    // whatever the field holds.
    setAttribute(fb, "ARRI-Clip/CameraClipName", clip.CameraClipName);
    setAttribute(fb, "ARRI-Clip/Notes", clip.Notes);
    setAttribute(fb, "ARRI-Clip/Company", clip.Company);
    setAttribute(fb, "ARRI-Clip/ProductionName", clip.ProductionName);
    setAttribute(fb, "ARRI-Clip/DoP", clip.DoP);
    setAttribute(fb, "ARRI-Clip/Director", clip.Director);
    setAttribute(fb, "ARRI-Clip/TakeName", clip.TakeName);
    setAttribute(fb, "ARRI-Clip/SceneName", clip.SceneName);
    setAttribute(fb, "ARRI-Clip/ReelName", clip.ReelName);
    // Stored as text although it is a number, so it has to be looked up as a std::string.
    addString(fb, "ARRI-Clip/CircleTake", std::to_string(clip.CircleTake));
}

void readImage(KelFB::FrameBuffer& fb, const ArriRawMeta::ImageSection& image)
{
    addString(fb, "ARRI-Image/ActiveImage", sensorAreaString(image.ActiveImage));
    addString(fb, "ARRI-Image/FullImage", sensorAreaString(image.FullImage));
    addString(fb, "ARRI-Image/DataSpace", dataSpaceText(image.DataSpace));
    addString(fb, "ARRI-Image/DataType", dataTypeText(image.DataType));
}

void readContent(KelFB::FrameBuffer& fb, const ArriRawMeta::ImageContentInformationSection& c)
{
    // The first element stands for the whole triple: when it is unset the attribute is skipped,
    // and the other two are not tested.
    if (isSet(c.CdlSlope[0])) addString(fb, "ARRI-Content/CDL/Slope", tripleText(c.CdlSlope));
    if (isSet(c.CdlOffset[0])) addString(fb, "ARRI-Content/CDL/Offset", tripleText(c.CdlOffset));
    if (isSet(c.CdlPower[0])) addString(fb, "ARRI-Content/CDL/Power", tripleText(c.CdlPower));
    if (isSet(c.PrinterLights[0])) addString(fb, "ARRI-Content/PrinterLights", tripleText(c.PrinterLights));
    if (isSet(c.CdlApplicationMode)) addString(fb, "ARRI-Content/CdlApplicationMode", lookModeText(c.CdlApplicationMode));
    if (isSet(c.Saturation)) addFloat(fb, "ARRI-Content/Saturation", c.Saturation);
    setAttribute(fb, "ARRI-Content/LookFile", c.LookFile);
    if (const std::string flip = flipText(c.Flip); !flip.empty()) addString(fb, "ARRI-Content/Flip", flip);
    // Sharpness here and ExposureIndex below are the file's values; those in force in the decoder
    // are under ARRI-Decoder, written by readDecoderAttrs.
    addInt(fb, "ARRI-Content/Sharpness", c.Sharpness);
    addFloat(fb, "ARRI-Content/LensSqueeze", c.LensSqueeze);
    // A negative number stands for no decoder colour space; testing it first keeps it from being
    // cast to the enum. The attribute is then written as an empty string.
    const int target = targetColorSpaceNumber(c.TargetColorSpace);
    addString(fb, "ARRI-Content/TargetColorSpace",
              target < 0 ? std::string()
                         : ArriRaw::ArriRawUtils::getColorSpaceAsText(static_cast<ArriRaw::ColorSpace>(target)));
    addString(fb, "ARRI-Content/HighlightDesaturationFlag", yesNoText(c.HighlightDesaturationFlag));
    if (isSet(c.ColorMatrixDesatOffset)) addFloat(fb, "ARRI-Content/ColorMatrixDesatOffset", c.ColorMatrixDesatOffset);
    if (isSet(c.ColorMatrixDesatGain)) addFloat(fb, "ARRI-Content/ColorMatrixDesatGain", c.ColorMatrixDesatGain);
    // Twelve floats, row by row, fill the upper three rows of four: row 1, column 2 comes from
    // element 6 and the last from element 11. The fourth row stays as the default constructor left
    // it. As with the triples, the first element alone decides whether the matrix is present.
    if (isSet(c.ColorMatrix[0])) {
        KelMath::Mat44<float> matrix;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) matrix(row, col) = c.ColorMatrix[row * 4 + col];
        fb.newAttribute<KelMath::Mat44<float>>("ARRI-Content/ColorMatrix", matrix);
    }
    if (isSet(c.BlackLevel)) addInt(fb, "ARRI-Content/BlackLevel", c.BlackLevel);
    addInt(fb, "ARRI-Content/ExposureIndex", c.ExposureIndex);
    addString(fb, "ARRI-Content/WBAppliedInCameraFlag", yesNoText(c.WBAppliedInCameraFlag));
    addString(fb, "ARRI-Content/WhiteBalanceFactors", tripleText(c.WhiteBalanceFactors));
    if (isSet(c.GreenTintFactor)) addFloat(fb, "ARRI-Content/GreenTintFactor", c.GreenTintFactor);
    if (isSet(c.WhiteBalance)) addFloat(fb, "ARRI-Content/WhiteBalance", static_cast<float>(c.WhiteBalance));
    // When forceContentVersion has patched the bytes a header is parsed from, this is the
    // decoder's version and not the file's own.
    addInt(fb, "ARRI-Content/Version", static_cast<int>(c.Version));
}

void readCamera(KelFB::FrameBuffer& fb, const ArriRawMeta::CameraSection& cam)
{
    setAttribute(fb, "ARRI-Camera/ARRI_UUID", cam.ARRI_UUID, sizeof cam.ARRI_UUID);
    setAttribute(fb, "ARRI-Camera/SupName", cam.SupName);
    setAttribute(fb, "ARRI-Camera/CameraModel", cam.CameraModel);
    addInt(fb, "ARRI-Camera/Product", cam.Product);
    addInt(fb, "ARRI-Camera/SubProduct", cam.SubProduct);
    if (isSet(cam.SubSecondFrameCount)) addInt(fb, "ARRI-Camera/SubSecondFrameCount", cam.SubSecondFrameCount);
    if (isSet(cam.ExposurePhase)) addFloat(fb, "ARRI-Camera/ExposurePhase", cam.ExposurePhase);
    addString(fb, "ARRI-Camera/Flags", cameraFlagsText(cam.Flags[0]));
    setAttribute(fb, "ARRI-Camera/RecorderType", cam.RecorderType);
    setAttribute(fb, "ARRI-Camera/CameraType", cam.CameraType);
    // The serial number is stored as two words, low word first, and needs both. Widening before
    // the shift matters, since shifting a 32-bit value by 32 is undefined: the words 5 and 1 give
    // 4294967301.
    if (isSet(cam.MagazineSerialNumber[0]) && isSet(cam.MagazineSerialNumber[1]))
        fb.newAttribute<std::uint64_t>("ARRI-Camera/MagazineSerialNumber",
                                       std::uint64_t{cam.MagazineSerialNumber[1]} << 32 | cam.MagazineSerialNumber[0]);
    setTimecode(fb, "ARRI-Camera/RecRunRegen", cam.RecRunRegen);
    setTimecode(fb, "ARRI-Camera/RecRunClipCode", cam.RecRunClipCode);
    setTimecode(fb, "ARRI-Camera/RecRunEdgeCode", cam.RecRunEdgeCode);
    setTimecode(fb, "ARRI-Camera/IntFreeRunToD", cam.IntFreeRunToD);
    setTimecode(fb, "ARRI-Camera/IntFreeRunUserDefined", cam.IntFreeRunUserDefined);
    setTimecode(fb, "ARRI-Camera/Ext_VITC_FreeRun", cam.Ext_VITC_FreeRun);
    setTimecode(fb, "ARRI-Camera/Ext_LTC_FreeRun", cam.Ext_LTC_FreeRun);
    setTimecode(fb, "ARRI-Camera/Master", cam.Master);
    // Rates and the shutter angle are stored in thousandths: 23976 becomes 23.976 and 172800
    // becomes 172.8.
    if (isSet(cam.ProjectFps)) addFloat(fb, "ARRI-Camera/ProjectFps", static_cast<float>(cam.ProjectFps) / 1000.0f);
    if (isSet(cam.SensorFps)) addFloat(fb, "ARRI-Camera/SensorFps", static_cast<float>(cam.SensorFps) / 1000.0f);
    if (isSet(cam.SpeedRampEndFrame)) addInt(fb, "ARRI-Camera/SpeedRampEndFrame", cam.SpeedRampEndFrame);
    if (isSet(cam.SpeedRampStartFrame)) addInt(fb, "ARRI-Camera/SpeedRampStartFrame", cam.SpeedRampStartFrame);
    if (isSet(cam.SpeedRampDuration)) addInt(fb, "ARRI-Camera/SpeedRampDuration", cam.SpeedRampDuration);
    if (isSet(cam.ShutterAngle)) addFloat(fb, "ARRI-Camera/ShutterAngle", static_cast<float>(cam.ShutterAngle) / 1000.0f);
    // Stored in millionths: 20000 becomes 0.02.
    if (isSet(cam.ExposureTime))
        addFloat(fb, "ARRI-Camera/ExposureTime", static_cast<float>(cam.ExposureTime) / 1000000.0f);
    std::uint32_t utcWord;
    // isSet is asked about the first four bytes as one word; memcpy builds it without demands on
    // alignment. DstOffset is not tested and goes along.
    std::memcpy(&utcWord, cam.SysImageTimeZone.UtcOffset, sizeof utcWord);
    if (isSet(utcWord))
        addString(fb, "ARRI-Camera/SysImageTimeZone",
                  timeZoneText(cam.SysImageTimeZone.UtcOffset, cam.SysImageTimeZone.DstOffset));
    // The time decides for both; the date is not tested.
    if (isSet(cam.SysImageCreationTime))
        addString(fb, "ARRI-Camera/SysImageCreationTime", dateTimeText(cam.SysImageCreationDate, cam.SysImageCreationTime));
    addInt(fb, "ARRI-Camera/CameraIndex", cam.CameraIndex);
    addInt(fb, "ARRI-Camera/CameraID", cam.CameraID);
    // Of the identifiers in this group only the serial number can be absent; the others are
    // written as they stand.
    if (isSet(cam.CameraSerialNumber)) addInt(fb, "ARRI-Camera/CameraSerialNumber", cam.CameraSerialNumber);
    addInt(fb, "ARRI-Camera/FirmwareVersion", cam.FirmwareVersion);
    addInt(fb, "ARRI-Camera/CameraRevision", cam.CameraRevision);
    addInt(fb, "ARRI-Camera/CameraTypeID", cam.CameraTypeID);
}

void readLens(KelFB::FrameBuffer& fb, const ArriRawMeta::LensSection& lens)
{
    setAttribute(fb, "ARRI-Lens/LensModel", lens.LensModel);
    if (isSet(lens.IR_BlackFilter)) addInt(fb, "ARRI-Lens/IR_BlackFilter", lens.IR_BlackFilter);
    if (isSet(lens.IR_Filter)) addInt(fb, "ARRI-Lens/IR_Filter", lens.IR_Filter);
    if (isSet(lens.UV_Filter)) addInt(fb, "ARRI-Lens/UV_Filter", lens.UV_Filter);
    if (isSet(lens.ND_FilterType)) addInt(fb, "ARRI-Lens/ND_FilterType", lens.ND_FilterType);
    if (isSet(lens.ND_FilterDensity)) addInt(fb, "ARRI-Lens/ND_FilterDensity", lens.ND_FilterDensity);
    if (isSet(lens.Aperture)) addFloat(fb, "ARRI-Lens/Aperture", static_cast<float>(lens.Aperture));
    if (isSet(lens.LensSerialNumber)) addInt(fb, "ARRI-Lens/LensSerialNumber", lens.LensSerialNumber);
    if (isSet(lens.FocalLengthMM)) addInt(fb, "ARRI-Lens/FocalLengthMM", lens.FocalLengthMM);
    if (isSet(lens.FocusDistance)) addFloat(fb, "ARRI-Lens/FocusDistance", static_cast<float>(lens.FocusDistance));
    // The distance is written as stored and the unit separately; each has its own test, so one can
    // be present without the other.
    if (isSet(lens.FocusUnit)) addString(fb, "ARRI-Lens/FocusUnit", focusUnitText(lens.FocusUnit));
}

void readSound(KelFB::FrameBuffer& fb, const ArriRawMeta::SoundSection& sound)
{
    addInt(fb, "ARRI-Sound/AudioDataSize", sound.AudioDataSize);
    setAttribute(fb, "ARRI-Sound/Info", sound.Info);
    setAttribute(fb, "ARRI-Sound/TakeFileName", sound.TakeFileName);
    setAttribute(fb, "ARRI-Sound/SceneFileName", sound.SceneFileName);
    setAttribute(fb, "ARRI-Sound/SoundRollName", sound.SoundRollName);
    setAttribute(fb, "ARRI-Sound/SoundFileName", sound.SoundFileName);
    setTimecode(fb, "ARRI-Sound/TimeCode", sound.TimeCode);
}

} // namespace

void readAttrs(KelFB::FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header)
{
    // The sections share no state and use different prefixes, so the order of these calls decides
    // only the order in which attributes are added.
    readVfx(fb, header.VFX);
    readClip(fb, header.Clip);
    readImage(fb, header.Image);
    readContent(fb, header.ImageContentInformation);
    readCamera(fb, header.Camera);
    readLens(fb, header.Lens);
    readSound(fb, header.Sound);
    // The version of the header itself; that of the content is ARRI-Content/Version.
    addInt(fb, "ARRI/Version", static_cast<int>(header.HeaderVersion));
    // Fetched on every call: the decoder's own version text, all 256 bytes.
    const ArriRaw::ArriRawSDKVersion version = ArriRaw::getArriRawSDKVersion();
    setAttribute(fb, "ARRI/RAWSDKVersion", version.versionText, sizeof version.versionText);
}

} // namespace ioari
