#pragma once
// The extension of a file name, the part after its last dot, in lower case: "exr" for
// "shot.0001.EXR"; empty when the last part of the path has no dot. The one reading of an output
// name's extension, for the image formats and the movie containers alike.
#include <algorithm>
#include <cctype>
#include <string>

namespace ari {

inline std::string fileExtension(const std::string& fileName)
{
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos || fileName.find('/', dot) != std::string::npos) return "";
    std::string extension = fileName.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace ari
