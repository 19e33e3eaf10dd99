// The header record of a synthetic file: the described fields, every other field that has a
// not-set marker carrying it, text and reserved bytes zero.
#include <cstring>
#include <stdexcept>

#include "ArriRawMeta/HeaderMarkers.h"
#include "writer/ArriFileWriter.h"

namespace ArriRaw {
namespace {

using namespace ArriRawMeta;

// Text may fill all N bytes, and then no terminating zero follows it. Shorter text relies on the
// field being zero already: "ALEXA" in the 8-byte camera type leaves three zero bytes behind it.
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text, const char* name) {
    if (text.size() > N) throw std::invalid_argument(std::string(name) + " text is longer than " + std::to_string(N) + " bytes");
    std::memcpy(field, text.data(), text.size());
}

template <std::size_t N>
void fillNotSet(float (&values)[N]) {
    for (float& v : values) v = notSetFloat();
}

// Covers just the fields that ArriFileSpec cannot describe. BlackLevel and ColorMatrix are
// optional there, so makeHeader chooses between value and marker itself.
void markUnsetImageContent(ImageContentInformationSection& ic) {
    ic.GreenTintFactor = notSetFloat();
    ic.ColorMatrixDesatGain = notSetFloat();
    ic.ColorMatrixDesatOffset = notSetFloat();
    ic.Saturation = notSetFloat();
    fillNotSet(ic.CdlSlope);
    fillNotSet(ic.CdlOffset);
    fillNotSet(ic.CdlPower);
    fillNotSet(ic.PrinterLights);
    ic.CdlApplicationMode = notSet32;
}

void markUnsetCamera(CameraSection& c) {
    c.CameraSerialNumber = -1;
    c.SysImageCreationTime = notSet32;
    // Filling bytes rather than assigning elements gives all-ones bits whatever the element type
    // is.
    std::memset(c.SysImageTimeZone.UtcOffset, 0xFF, sizeof c.SysImageTimeZone.UtcOffset);
    c.ExposureTime = notSet32;
    c.ShutterAngle = notSet32;
    c.SpeedRampDuration = c.SpeedRampStartFrame = c.SpeedRampEndFrame = -1;
    c.SensorFps = c.ProjectFps = notSet32;
    // Touches only the TimeCode member; anything else in these structs keeps the zeros from
    // makeHeader.
    for (TC_Struct* tc : {&c.Master, &c.Ext_LTC_FreeRun, &c.Ext_VITC_FreeRun, &c.IntFreeRunToD,
                          &c.IntFreeRunUserDefined, &c.RecRunEdgeCode, &c.RecRunClipCode, &c.RecRunRegen})
        tc->TimeCode = notSet32;
    c.MagazineSerialNumber[0] = c.MagazineSerialNumber[1] = notSet32;
    c.ExposurePhase = notSetFloat();
    c.SubSecondFrameCount = -1;
}

void markUnsetLens(LensSection& l) {
    l.FocusUnit = l.FocusDistance = notSet32;
    l.FocalLengthMM = l.LensSerialNumber = l.Aperture = -1;
    l.ND_FilterType = l.ND_FilterDensity = notSet16;
    l.UV_Filter = l.IR_Filter = l.IR_BlackFilter = -1;
}

// The area used when fileSpec gives none; the default raster yields {0, 0, 2880, 1620}.
SensorArea wholeRaster(const ArriFileSpec& fileSpec) {
    return {0, 0, static_cast<std::uint32_t>(fileSpec.width), static_cast<std::uint32_t>(fileSpec.height)};
}

} // namespace

ArriFileHeaderV3 makeHeader(const ArriFileSpec& fileSpec) {
    // The value-initialisation matters: copyText and the markUnset functions write only their own
    // bytes and count on zeros everywhere else.
    ArriFileHeaderV3 h{};
    std::memcpy(h.Magic, "ARRI", 4);
    h.ByteOrder = fileSpec.byteOrder;
    h.ImageDataOffset = fileSpec.dataOffset;
    h.HeaderVersion = fileSpec.headerVersion;
    h.HeaderSize = sizeof(ArriFileHeaderV3);

    h.Image.Width = static_cast<std::uint32_t>(fileSpec.width);
    h.Image.Height = static_cast<std::uint32_t>(fileSpec.height);
    h.Image.DataType = static_cast<std::uint32_t>(fileSpec.dataType);
    h.Image.DataSpace = static_cast<std::uint32_t>(fileSpec.dataSpace);
    // A given area is stored as it is, without a check that it lies inside the raster.
    h.Image.ActiveImage = fileSpec.activeArea.value_or(wholeRaster(fileSpec));
    h.Image.FullImage = fileSpec.fullArea.value_or(wholeRaster(fileSpec));

    auto& ic = h.ImageContentInformation;
    markUnsetImageContent(ic);
    ic.Version = fileSpec.contentVersion;
    ic.WhiteBalance = fileSpec.whiteBalanceKelvin;
    for (int c = 0; c < 3; ++c) ic.WhiteBalanceFactors[c] = fileSpec.whiteBalanceFactors[c];
    ic.WBAppliedInCameraFlag = fileSpec.whiteBalanceApplied ? 1 : 0;
    ic.ExposureIndex = fileSpec.exposureIndex;
    // An explicit black level is written unchanged, even a negative one; -1 stands for not set.
    ic.BlackLevel = fileSpec.blackLevel ? *fileSpec.blackLevel : -1;
    // The copy length comes from the record's field, so that field must not be larger than the 12
    // floats of the fileSpec.
    if (fileSpec.colorMatrix)
        std::memcpy(ic.ColorMatrix, fileSpec.colorMatrix->data(), sizeof ic.ColorMatrix);
    else
        fillNotSet(ic.ColorMatrix);
    ic.TargetColorSpace = fileSpec.targetColorSpace;
    ic.Sharpness = fileSpec.sharpness;
    ic.LensSqueeze = fileSpec.lensSqueeze;
    ic.Flip = fileSpec.flip;

    markUnsetCamera(h.Camera);
    copyText(h.Camera.CameraType, fileSpec.cameraType, "camera type");
    markUnsetLens(h.Lens);
    h.Sound.TimeCode.TimeCode = notSet32;

    // Calling an empty std::function would throw, hence the test. Nothing may be assigned after
    // this call, or it would overwrite what the caller edited.
    if (fileSpec.editHeader) fileSpec.editHeader(h);
    return h;
}

} // namespace ArriRaw
