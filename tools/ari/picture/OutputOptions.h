#pragma once
// How one output file is written: its format, sample type, compression, view transform,
// orientation, JPEG quality and review size.
#include <string>

#include "picture/OutputFormat.h"
#include "picture/ReviewSize.h"

namespace ari {

// --look: the ACES output transform through the shipped OpenColorIO config, or the technical view.
enum class ReviewLook { Aces, Technical };
constexpr int defaultJpegQuality = 95;

struct OutputOptions {
    FileFormat format = FileFormat::Exr;
    std::string sampleType;   // one of sampleTypesOf(format); empty: the default for the frame
    std::string compression;  // parseCompression(format) reads it; empty: the default
    std::string colorSpace;   // set on the reader before each frame; empty: the reader's own
    bool review = false;      // LogC (or scene-linear) frames through the Rec709 review transform
    ReviewLook look = ReviewLook::Aces;
    // The pixels as stored with the frame's orientation recorded, in the formats that record one
    // (carriesOrientation); otherwise they are turned upright and orientation 1 is written.
    bool keepOrientation = false;
    int quality = 0;    // JPEG, 1..100; 0: defaultJpegQuality
    ReviewSize resize;  // --resize of a --review output; empty: the frame's size
    int threads = 0;    // for --resize: the frame's share of the machine, as the reader's; 0: every thread
};

} // namespace ari
