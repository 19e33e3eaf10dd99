#pragma once
// The ImageSpec of a probed frame: size, channels, sample type, pixel aspect, orientation, colour
// tagging (readerhost's ColorTags), the standard metadata names, and every attribute of the reader under "ARRI:".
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

// Whether the plug-in hands out this frame as half floats at scene exposure: 16-bit integer
// output of a clip-scaled linear space (1.0 at sensor clip), which its colour tags describe only
// once multiplied by readerhost::sceneExposureScale.
bool scaledToScene(KelFB::FrameBuffer::DataType type, const KelFB::FrameBuffer& attributes);

// The ImageSpec of a frame of this size and sample type whose attributes and colour tagging are on
// `attributes` (the probe's attribute frame buffer, or the decoded frame itself).
OIIO::ImageSpec frameFields(int width, int height, KelFB::FrameBuffer::DataType type, float pixelAspect,
                          KelFB::FrameBuffer::Orientation orientation, const KelFB::FrameBuffer& attributes);

inline OIIO::ImageSpec probedSpec(const KelFB::FBInfo& info)
{
    return frameFields(info.width, info.height, info.dataType, info.pixelAspect, info.orientation, info.metadata);
}

} // namespace arioiio
