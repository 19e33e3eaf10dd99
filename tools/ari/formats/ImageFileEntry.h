#pragma once
// The entry points of ari_imagefiles.so (modules/imagefiles/), the module that links OpenEXR,
// libtiff, libpng, libjpeg and zlib, which ImageFileModule.cpp looks up by these names and
// forwards the functions of ExrEncoder.h, TiffEncoder.h, PngEncoder.h, JpegEncoder.h and
// LinearImageFile.h to. Each returns 0, or 1 with the reason in `error` (errorsAsText).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/ExrEncoder.h"
#include "formats/JpegEncoder.h"
#include "formats/LinearImageFile.h"
#include "formats/PngEncoder.h"
#include "formats/TiffEncoder.h"

namespace ari {

using ExrThreadPoolFunction = int (*)(int threads, char* error, std::size_t errorSize);
using ExrEncodeFunction = int (*)(const KelFB::FrameBuffer* fb, const FileOptions* options, int threads,
                                  FrameScratch* scratch, char* error, std::size_t errorSize);
using TiffEncodeFunction = int (*)(const FramePixels* pixels, const std::vector<std::uint16_t>* review, const TiffFacts* facts,
                                   int threads, std::vector<unsigned char>* file, char* error, std::size_t errorSize);
using PngEncodeFunction = int (*)(const FramePixels* pixels, const std::vector<std::uint16_t>* review, SampleKind kind,
                                  const ImageFileFacts* facts, int threads, std::vector<unsigned char>* file, char* error,
                                  std::size_t errorSize);
using JpegEncodeFunction = int (*)(const std::uint8_t* rgb, int width, int height, int quality, const JpegMarkers* markers,
                                   std::vector<unsigned char>* file, char* error, std::size_t errorSize);
using LinearImageReadFunction = int (*)(const char* path, ArriRaw::LinearRgbImage* image, char* error, std::size_t errorSize);

inline constexpr const char* exrThreadPoolSymbol = "ariSetExrThreadPool";
inline constexpr const char* exrEncodeSymbol = "ariEncodeExr";
inline constexpr const char* tiffEncodeSymbol = "ariEncodeTiff";
inline constexpr const char* pngEncodeSymbol = "ariEncodePng";
inline constexpr const char* jpegEncodeSymbol = "ariEncodeJpeg";
inline constexpr const char* linearImageReadSymbol = "ariReadLinearImage";

} // namespace ari
