#pragma once
// How one output file is written: its format, sample type, compression, view transform,
// orientation, JPEG quality and review size.
#include <string>

#include "OutputFormat.h"
#include "ReviewSize.h"

namespace ari {

constexpr int defaultJpegQuality = 95;

struct OutputOptions {
    FileFormat format = FileFormat::Exr;
    std::string sampleType;   // one of sampleTypesOf(format); empty: the default for the frame
    std::string compression;  // one of compressionsOf(format); empty: the default
    bool review = false;      // LogC (or scene-linear) frames through the Rec709 review transform
    // The pixels as stored with the frame's orientation recorded, in the formats that record one
    // (carriesOrientation); otherwise they are turned upright and orientation 1 is written.
    bool keepOrientation = false;
    int quality = 0;    // JPEG, 1..100; 0: defaultJpegQuality
    ReviewSize resize;  // --resize of a --review output; empty: the frame's size
};

} // namespace ari
