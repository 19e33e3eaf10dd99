#pragma once
// The file header's metadata as named attributes of a frame buffer.
#include "ArriRawMeta/ArriFileHeaderV3.h"
#include "KelFB/FrameBuffer.h"

namespace ioari {

// Adds every header attribute whose value is set, in a fixed order, each replacing an attribute
// of the same name and appended at the end.
void readAttrs(KelFB::FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header);

} // namespace ioari
