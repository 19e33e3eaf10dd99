#pragma once
// The ImageSpec of a probed frame: size, channels, sample type, pixel aspect, orientation, colour
// tagging, the standard metadata names, and every attribute of the reader under "ARRI:".
//
// The prefix is "ARRI:" because OpenImageIO's file writers drop "FORMAT:" names of any other
// format they know, and "ari" is this plug-in's format name: "ari:Camera/..." would be lost when
// written to EXR, "ARRI:Camera/..." is kept.
#include <string>

#include <OpenImageIO/imageio.h>

#include "KelFB/FBInfo.h"

namespace arioiio {

// "ARRI-Camera/CameraModel" -> "ARRI:Camera/CameraModel", "ARRI/Version" -> "ARRI:Version",
// "LogC/CutPoint" -> "ARRI:LogC/CutPoint".
std::string prefixedName(const std::string& readerName);

// The EXIF orientation (1..8) of the reader's orientation code.
int exifOrientation(KelFB::FrameBuffer::Orientation orientation);

OIIO::ImageSpec probedSpec(const KelFB::FBInfo& info);

} // namespace arioiio
