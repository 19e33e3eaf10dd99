#include "picture/OutputFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <map>

namespace ari {

std::optional<FileFormat> formatFromName(const std::string& fileName)
{
    static const std::map<std::string, FileFormat> byExtension = {
        {"exr", FileFormat::Exr}, {"tif", FileFormat::Tiff}, {"tiff", FileFormat::Tiff}, {"dpx", FileFormat::Dpx},
        {"png", FileFormat::Png}, {"ppm", FileFormat::Ppm},  {"jpg", FileFormat::Jpeg},  {"jpeg", FileFormat::Jpeg},
    };
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return std::nullopt;
    std::string extension = fileName.substr(dot + 1);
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
    if (format == FileFormat::Tiff && halfFrame) return "float";
    return sampleTypesOf(format).front();
}

const std::vector<std::string>& compressionsOf(FileFormat format)
{
    // "aces": the strict ACES container (uncompressed, AP0, acesImageContainerFlag).
    static const std::vector<std::string> exr = {"zip", "none", "rle", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab", "aces"};
    static const std::vector<std::string> tiff = {"zip", "none", "lzw"};
    static const std::vector<std::string> none;
    if (format == FileFormat::Exr) return exr;
    if (format == FileFormat::Tiff) return tiff;
    return none;
}

std::optional<Compression> parseCompression(FileFormat format, const std::string& text)
{
    const auto& names = compressionsOf(format);
    if (text.empty()) return names.empty() ? Compression{} : Compression{names.front(), std::nullopt};
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    if (colon == std::string::npos) return Compression{name, std::nullopt};
    if (format != FileFormat::Exr || (name != "dwaa" && name != "dwab")) return std::nullopt;
    float level = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    const auto parsed = std::from_chars(first, last, level);
    if (first == last || parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(level) || !(level > 0))
        return std::nullopt;
    return Compression{name, level};
}

std::string compressionChoices(FileFormat format)
{
    std::string text;
    for (const auto& name : compressionsOf(format)) {
        const bool leveled = format == FileFormat::Exr && (name == "dwaa" || name == "dwab");
        text += (text.empty() ? "" : ", ") + name + (leveled ? "[:LEVEL]" : "");
    }
    return text;
}

std::string defaultColorSpace(FileFormat format) { return format == FileFormat::Exr ? "SceneLinear_Aces" : ""; }

bool carriesOrientation(FileFormat format)
{
    return format == FileFormat::Tiff || format == FileFormat::Dpx || format == FileFormat::Jpeg;
}

} // namespace ari
