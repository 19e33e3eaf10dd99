#pragma once
// The output file formats of `ari convert`, picked by the output name's extension, with the
// sample types and compressions each one takes.
#include <optional>
#include <string>
#include <vector>

namespace ari {

enum class FileFormat { Exr, Tiff, Dpx, Png, Ppm, Jpeg };

// Every format, in the order help and manual list them.
const std::vector<FileFormat>& fileFormats();
// ".exr", ".tif"/".tiff", ".dpx", ".png", ".ppm", ".jpg"/".jpeg", in any letter case.
std::optional<FileFormat> formatFromName(const std::string& fileName);
// The extensions the format is picked by, the usual one first ("tif", "tiff").
const std::vector<std::string>& extensionsOf(FileFormat format);
const char* formatName(FileFormat format);  // OpenImageIO's name of the format ("tiff", ...)

// Sample types for -d, the first one the default; TIFF's default is "float" for a half frame.
const std::vector<std::string>& sampleTypesOf(FileFormat format);
std::string defaultSampleType(FileFormat format, bool halfFrame);
// --compression values, the first one the default; empty for formats without a choice.
const std::vector<std::string>& compressionsOf(FileFormat format);

// A --compression value read: one of compressionsOf(format), and for EXR's "dwaa" and "dwab"
// also "dwaa:LEVEL" (OpenEXR's dwaCompressionLevel, a number above 0; OpenEXR's default is 45).
struct Compression {
    std::string name;
    std::optional<float> level;
};
// Nothing when `text` is none of them. Empty `text` is the format's default.
std::optional<Compression> parseCompression(FileFormat format, const std::string& text);
// What a usage message lists: compressionsOf(format), with "dwaa[:LEVEL]" and "dwab[:LEVEL]".
std::string compressionChoices(FileFormat format);

// The lists of every format, as `ari convert --help` and ari.1 give them: each format's usual
// extension (formats with the same list together) and its list, the default first,
// "exr: half, float; tif: ...; png, ppm: uint16, uint8; ...". Formats without a choice are left out.
std::string sampleTypeChoices();
std::string compressionChoicesOfEveryFormat();
// ".exr .tif .dpx .png .ppm .jpg": each format's usual extension.
std::string outputExtensions();

// The decoder colour space a format is written in when the user chose none: EXR is scene-linear
// ACES2065-1 (what compositing expects of an EXR); every other format takes the reader's own
// (empty).
std::string defaultColorSpace(FileFormat format);

// TIFF, DPX and JPEG can record the orientation in the file (TIFF's Orientation tag, DPX's image
// orientation, JPEG's Exif one), which --keep-orientation asks for.
bool carriesOrientation(FileFormat format);

} // namespace ari
