#pragma once
// Converts one frame: decodes IN through the reader, lays out the pixels for the output format
// (turned upright unless the format records the orientation; through the review transform when
// asked), and writes OUT under a temporary name that is renamed when complete.
#include <string>

#include "OutputOptions.h"

namespace KelFB {
class FrameBufferIO;
}

namespace ari {

// Throws on any failure; OUT is then left as it was and no temporary file remains.
void convertFrame(KelFB::FrameBufferIO& reader, const std::string& in, const std::string& out,
                  const OutputOptions& options);

} // namespace ari
