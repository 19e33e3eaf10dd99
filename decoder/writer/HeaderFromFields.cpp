// The header record of a synthetic file: the described fields, every other field that has a
// not-set marker carrying it, text and reserved bytes zero.
#include <cstring>
#include <stdexcept>

#include "ArriRawMeta/HeaderMarkers.h"
#include "writer/ArriFileWriter.h"

namespace ArriRaw {
namespace {

using namespace ArriRawMeta;

// N is deduced from the destination array, so the limit follows the field's declared size. Text of
// exactly N bytes is accepted and leaves no terminating zero: with N = 8, eight characters fill
// the field and nine throw. Shorter text leaves the remaining bytes untouched, so the caller must
// have zeroed them.
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text, const char* name) {
    if (text.size() > N) throw std::invalid_argument(std::string(name) + " text is longer than " + std::to_string(N) + " bytes");
    std::memcpy(field, text.data(), text.size());
}

template <std::size_t N>
void fillNotSet(float (&values)[N]) {
    for (float& v : values) v = notSetFloat();
}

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

// The marker depends on the field: some take -1, others the notSet32 constant, and the float takes
// notSetFloat(). Zero would read as a real value.
void markUnsetCamera(CameraSection& c) {
    c.CameraSerialNumber = -1;
    c.SysImageCreationTime = notSet32;
    // Filled byte by byte, so all bits end up set whatever the element type of the offset is.
    std::memset(c.SysImageTimeZone.UtcOffset, 0xFF, sizeof c.SysImageTimeZone.UtcOffset);
    c.ExposureTime = notSet32;
    c.ShutterAngle = notSet32;
    c.SpeedRampDuration = c.SpeedRampStartFrame = c.SpeedRampEndFrame = -1;
    c.SensorFps = c.ProjectFps = notSet32;
    // The list holds pointers so that the loop writes into the section itself and not into copies.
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

SensorArea wholeRaster(const ArriFileFields& fileFields) {
    return {0, 0, static_cast<std::uint32_t>(fileFields.width), static_cast<std::uint32_t>(fileFields.height)};
}

} // namespace

ArriFileHeaderV3 makeHeader(const ArriFileFields& fileFields) {
    // Value-initialisation zeroes the whole record; copyText and the reserved bytes depend on it.
    ArriFileHeaderV3 h{};
    std::memcpy(h.Magic, "ARRI", 4);
    h.ByteOrder = fileFields.byteOrder;
    h.ImageDataOffset = fileFields.dataOffset;
    h.HeaderVersion = fileFields.headerVersion;
    h.HeaderSize = sizeof(ArriFileHeaderV3);

    h.Image.Width = static_cast<std::uint32_t>(fileFields.width);
    h.Image.Height = static_cast<std::uint32_t>(fileFields.height);
    h.Image.DataType = static_cast<std::uint32_t>(fileFields.dataType);
    h.Image.DataSpace = static_cast<std::uint32_t>(fileFields.dataSpace);
    // An absent area becomes the whole raster from origin 0, 0; a given one is stored without
    // being checked against the raster.
    h.Image.ActiveImage = fileFields.activeArea.value_or(wholeRaster(fileFields));
    h.Image.FullImage = fileFields.fullArea.value_or(wholeRaster(fileFields));

    auto& ic = h.ImageContentInformation;
    markUnsetImageContent(ic);
    ic.Version = fileFields.contentVersion;
    ic.WhiteBalance = fileFields.whiteBalanceKelvin;
    for (int c = 0; c < 3; ++c) ic.WhiteBalanceFactors[c] = fileFields.whiteBalanceFactors[c];
    ic.WBAppliedInCameraFlag = fileFields.whiteBalanceApplied ? 1 : 0;
    ic.ExposureIndex = fileFields.exposureIndex;
    // The optional is tested, not its value, so a black level of 0 is stored as 0. With none
    // given, mosaicFromLinearRgb encodes with 256 for data type 4 and 16 otherwise.
    ic.BlackLevel = fileFields.blackLevel ? *fileFields.blackLevel : -1;
    // The byte count comes from the header field, so the supplied matrix must hold at least that
    // many bytes.
    if (fileFields.colorMatrix)
        std::memcpy(ic.ColorMatrix, fileFields.colorMatrix->data(), sizeof ic.ColorMatrix);
    else
        fillNotSet(ic.ColorMatrix);
    ic.TargetColorSpace = fileFields.targetColorSpace;
    ic.Sharpness = fileFields.sharpness;
    ic.LensSqueeze = fileFields.lensSqueeze;
    ic.Flip = fileFields.flip;

    markUnsetCamera(h.Camera);
    copyText(h.Camera.CameraType, fileFields.cameraType, "camera type");
    markUnsetLens(h.Lens);
    h.Sound.TimeCode.TimeCode = notSet32;

    // Runs last so that the callback can override any field set above, including the magic and
    // sizes; its changes are not checked.
    if (fileFields.editHeader) fileFields.editHeader(h);
    return h;
}

} // namespace ArriRaw
