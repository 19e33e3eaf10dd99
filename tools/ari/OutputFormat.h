#pragma once
// The output file formats of `ari convert`, picked by the output name's extension, with the
// sample types and compressions each one takes.
#include <optional>
#include <string>
#include <vector>

namespace ari {

enum class FileFormat { Exr, Tiff, Dpx, Png, Ppm, Jpeg };

// ".exr", ".tif"/".tiff", ".dpx", ".png", ".ppm", ".jpg"/".jpeg", in any letter case.
std::optional<FileFormat> formatFromName(const std::string& fileName);
const char* formatName(FileFormat format);  // OpenImageIO's name of the format ("tiff", ...)

// Sample types for -d, the first one the default; TIFF's default is "float" for a half frame.
const std::vector<std::string>& sampleTypesOf(FileFormat format);
std::string defaultSampleType(FileFormat format, bool halfFrame);
// --compression values, the first one the default; empty for formats without a choice.
const std::vector<std::string>& compressionsOf(FileFormat format);

// TIFF, DPX and JPEG can record the orientation in the file (TIFF's Orientation tag, DPX's image
// orientation, JPEG's Exif one), which --keep-orientation asks for.
bool carriesOrientation(FileFormat format);

} // namespace ari
