/*
 * Answers questions about output formats from one table, so that name matching, defaults, accepted
 * values and help texts agree. A file name leads to a FileFormat through formatFromName, and the
 * other functions find that format's row through factsOf. Rules that the table does not hold stand
 * in the functions themselves: TIFF's default for half frames, the DWA level, EXR's colour space
 * and which formats record an orientation.
 */
#include "picture/OutputFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <utility>

#include "base/FileExtension.h"
#include "base/NumberText.h"

namespace ari {

namespace {

// Every output format: its extensions (the first the usual one), OpenImageIO's name of it, the
// sample types for -d and the --compression values, the first of each the default.
struct FormatFacts {
    FileFormat format;
    std::vector<std::string> extensions;
    const char* name;
    std::vector<std::string> sampleTypes;
    std::vector<std::string> compressions;
};

// Built on first use and never changed, so the references that extensionsOf, sampleTypesOf and
// compressionsOf hand out into it stay valid. Row order is also the order of every listing.
const std::vector<FormatFacts>& formatTable()
{
    // "aces": the strict ACES container (uncompressed, AP0, acesImageContainerFlag).
    static const std::vector<FormatFacts> table = {
        {FileFormat::Exr, {"exr"}, "openexr", {"half", "float"},
         {"zip", "none", "rle", "zips", "piz", "pxr24", "b44", "b44a", "dwaa", "dwab", "aces"}},
        {FileFormat::Tiff, {"tif", "tiff"}, "tiff", {"uint16", "float", "uint8"}, {"zip", "none", "lzw"}},
        {FileFormat::Dpx, {"dpx"}, "dpx", {"uint10", "uint12", "uint16"}, {}},
        {FileFormat::Png, {"png"}, "png", {"uint16", "uint8"}, {}},
        {FileFormat::Ppm, {"ppm"}, "pnm", {"uint16", "uint8"}, {}},
        {FileFormat::Jpeg, {"jpg", "jpeg"}, "jpeg", {"uint8"}, {}},
    };
    return table;
}

const FormatFacts& factsOf(FileFormat format)
{
    for (const FormatFacts& facts : formatTable())
        if (facts.format == format) return facts;
    // Each enumerator has a row, so this is reached only by a value outside the enumeration, which
    // then gets JPEG's facts.
    return formatTable().back();
}

std::string joined(const std::vector<std::string>& words, const char* separator)
{
    std::string text;
    for (const auto& word : words) text += (text.empty() ? "" : separator) + word;
    return text;
}

// "exr: A; tif: B; png, ppm: C": each format's usual extension with its list, formats with
// the same list together, formats with an empty one left out.
std::string listedByFormat(const std::function<std::string(FileFormat)>& listOf)
{
    // A vector keeps the table's order, which a map sorted by key would lose. PNG and PPM both
    // list \"uint16, uint8\", so PPM joins PNG's group and the text reads \"png, ppm: uint16,
    // uint8\".
    std::vector<std::pair<std::string, std::string>> groups;  // extensions, list
    for (const FormatFacts& facts : formatTable()) {
        const std::string list = listOf(facts.format);
        if (list.empty()) continue;
        const auto same = std::find_if(groups.begin(), groups.end(), [&](const auto& group) { return group.second == list; });
        if (same == groups.end())
            groups.emplace_back(facts.extensions.front(), list);
        else
            same->first += ", " + facts.extensions.front();
    }
    std::string text;
    for (const auto& [extensions, list] : groups) text += (text.empty() ? "" : "; ") + extensions + ": " + list;
    return text;
}

} // namespace

const std::vector<FileFormat>& fileFormats()
{
    static const std::vector<FileFormat> formats = [] {
        std::vector<FileFormat> all;
        for (const FormatFacts& facts : formatTable()) all.push_back(facts.format);
        return all;
    }();
    return formats;
}

std::optional<FileFormat> formatFromName(const std::string& fileName)
{
    const std::string extension = fileExtension(fileName);
    // The comparison is exact and the table holds lower case without dots, so ignoring letter case
    // depends on the form fileExtension returns.
    for (const FormatFacts& facts : formatTable())
        if (std::find(facts.extensions.begin(), facts.extensions.end(), extension) != facts.extensions.end())
            return facts.format;
    return std::nullopt;
}

const std::vector<std::string>& extensionsOf(FileFormat format) { return factsOf(format).extensions; }

const char* formatName(FileFormat format) { return factsOf(format).name; }

const std::vector<std::string>& sampleTypesOf(FileFormat format) { return factsOf(format).sampleTypes; }

std::string defaultSampleType(FileFormat format, bool halfFrame)
{
    // The table's first type for TIFF is uint16, an integer type; float can hold every half value,
    // including negative ones and those above 1.
    if (format == FileFormat::Tiff && halfFrame) return "float";
    return sampleTypesOf(format).front();
}

const std::vector<std::string>& compressionsOf(FileFormat format) { return factsOf(format).compressions; }

std::optional<Compression> parseCompression(FileFormat format, const std::string& text)
{
    const auto& names = compressionsOf(format);
    // A format without choices accepts empty text and yields an empty name, which differs from the
    // nullopt of a refused value; front() on its empty list would be undefined.
    if (text.empty()) return names.empty() ? Compression{} : Compression{names.front(), std::nullopt};
    const std::size_t colon = text.find(':');
    const std::string name = text.substr(0, colon);
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    if (colon == std::string::npos) return Compression{name, std::nullopt};
    // Only the two DWA names take a level: \"zip:45\" is refused here although \"zip\" alone is
    // accepted.
    if (format != FileFormat::Exr || (name != "dwaa" && name != "dwab")) return std::nullopt;
    const auto level = numberFromText<float>(std::string_view(text).substr(colon + 1));
    // \"dwab:45\" passes with level 45, while \"dwaa:0\" and \"dwaa:-1\" are refused, as are
    // infinity and NaN.
    if (!level || !std::isfinite(*level) || !(*level > 0)) return std::nullopt;
    return Compression{name, *level};
}

std::string compressionChoices(FileFormat format)
{
    // A copy, because the suffix added below must not reach the table, where parseCompression
    // looks for the bare names.
    std::vector<std::string> names = compressionsOf(format);
    for (auto& name : names)
        if (format == FileFormat::Exr && (name == "dwaa" || name == "dwab")) name += "[:LEVEL]";
    return joined(names, ", ");
}

std::string sampleTypeChoices()
{
    return listedByFormat([](FileFormat format) { return joined(sampleTypesOf(format), ", "); });
}

std::string compressionChoicesOfEveryFormat() { return listedByFormat(compressionChoices); }

std::string outputExtensions()
{
    std::vector<std::string> names;
    for (const FormatFacts& facts : formatTable()) names.push_back("." + facts.extensions.front());
    return joined(names, " ");
}

std::string defaultColorSpace(FileFormat format) { return format == FileFormat::Exr ? "SceneLinear_Aces" : ""; }

bool carriesOrientation(FileFormat format)
{
    return format == FileFormat::Tiff || format == FileFormat::Dpx || format == FileFormat::Jpeg;
}

} // namespace ari
