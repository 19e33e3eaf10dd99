#pragma once
// How one output file is written: its format, sample type, compression and view transform.
#include <string>

#include "OutputFormat.h"

namespace ari {

// --look: the ACES output transform through the shipped OpenColorIO config, or the technical view.
enum class ReviewLook { Aces, Technical };

struct OutputOptions {
    FileFormat format = FileFormat::Exr;
    std::string sampleType;   // one of sampleTypesOf(format); empty: the default for the frame
    std::string compression;  // parseCompression(format) reads it; empty: the default
    std::string colorSpace;   // set on the reader before each frame; empty: the reader's own
    bool review = false;      // LogC (or scene-linear) frames through the Rec709 review transform
    ReviewLook look = ReviewLook::Aces;
};

} // namespace ari
