#pragma once
// How an image file is written: its format, sample type, compression and JPEG quality.
#include <string>

#include "picture/OutputFormat.h"

namespace ari {

constexpr int defaultJpegQuality = 95;
constexpr int minJpegQuality = 1, maxJpegQuality = 100;

struct FileOptions {
    FileFormat format = FileFormat::Exr;
    std::string sampleType;   // one of sampleTypesOf(format); empty: the default for the frame
    std::string compression;  // parseCompression(format) reads it; empty: the default
    int quality = 0;          // JPEG, 1..100; 0: defaultJpegQuality
};

} // namespace ari
