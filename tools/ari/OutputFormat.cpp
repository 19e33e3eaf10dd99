/*
 * Tables that turn an output name into a file format and tell which sample types and compressions
 * that format takes. An extension picks the FileFormat, and the other functions switch on it. The
 * lists are function-local statics returned by reference, so callers may keep the reference for
 * the life of the program. Their order matters, because the first entry is the default.
 */
#include "OutputFormat.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace ari {

std::optional<FileFormat> formatFromName(const std::string& fileName)
{
    static const std::map<std::string, FileFormat> byExtension = {
        {"exr", FileFormat::Exr}, {"tif", FileFormat::Tiff}, {"tiff", FileFormat::Tiff}, {"dpx", FileFormat::Dpx},
        {"png", FileFormat::Png}, {"ppm", FileFormat::Ppm},  {"jpg", FileFormat::Jpeg},  {"jpeg", FileFormat::Jpeg},
    };
    const std::size_t dot = fileName.find_last_of('.');
    // A last dot that sits in a folder name is no extension: "v1.2/frame" has a slash after its
    // dot and yields nullopt.
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = fileName.substr(dot + 1);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char holds for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto it = byExtension.find(extension);
    if (it == byExtension.end()) return std::nullopt;
    return it->second;
}

const char* formatName(FileFormat format)
{
    switch (format) {
    case FileFormat::Exr: return "openexr";
    case FileFormat::Tiff: return "tiff";
    case FileFormat::Dpx: return "dpx";
    case FileFormat::Png: return "png";
    case FileFormat::Ppm: return "pnm";
    case FileFormat::Jpeg: return "jpeg";
    }
    return "";
}

// OiioImageWriter.cpp matches these strings by spelling and stores a name it does not know as
// 16-bit integers, so a new type must be added there too.
const std::vector<std::string>& sampleTypesOf(FileFormat format)
{
    static const std::vector<std::string> exr = {"half", "float"};
    static const std::vector<std::string> tiff = {"uint16", "float", "uint8"};
    static const std::vector<std::string> dpx = {"uint10", "uint12", "uint16"};
    static const std::vector<std::string> png = {"uint16", "uint8"};
    static const std::vector<std::string> ppm = {"uint16", "uint8"};
    static const std::vector<std::string> jpeg = {"uint8"};
    switch (format) {
    case FileFormat::Exr: return exr;
    case FileFormat::Tiff: return tiff;
    case FileFormat::Dpx: return dpx;
    case FileFormat::Png: return png;
    case FileFormat::Ppm: return ppm;
    case FileFormat::Jpeg: return jpeg;
    }
    return jpeg;
}

std::string defaultSampleType(FileFormat format, bool halfFrame)
{
    // TIFF's list has no "half", so a half frame widens to float rather than being cut to uint16.
    if (format == FileFormat::Tiff && halfFrame) return "float";
    return sampleTypesOf(format).front();
}

const std::vector<std::string>& compressionsOf(FileFormat format)
{
    // "aces": the strict ACES container (uncompressed, AP0, acesImageContainerFlag).
    static const std::vector<std::string> exr = {"zip", "none", "rle", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab", "aces"};
    // OiioImageWriter.cpp names "zip" itself when no compression is given, so a new first entry
    // must be changed there as well.
    static const std::vector<std::string> tiff = {"zip", "none", "lzw"};
    static const std::vector<std::string> none;
    if (format == FileFormat::Exr) return exr;
    if (format == FileFormat::Tiff) return tiff;
    return none;
}

bool carriesOrientation(FileFormat format)
{
    return format == FileFormat::Tiff || format == FileFormat::Dpx || format == FileFormat::Jpeg;
}

} // namespace ari
