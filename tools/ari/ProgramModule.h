#pragma once
// ari's own modules (ari_imagewriter.so, ari_ocioview.so): the libraries too slow to load for
// every run live beside the binary (build tree) or in lib/ari (install) and are loaded on first use.
#include <string>

namespace ari {

// The module at $`environmentVariable` when set and not empty, else `fileName` beside this
// program or in the installed module folder, loaded for the life of the process. Returns its function `symbol`. Throws
// std::runtime_error naming the module (`what`, e.g. "the image writer") and its path when the
// module or the function is missing.
void* moduleFunction(const std::string& what, const char* environmentVariable, const std::string& fileName,
                     const char* symbol);

// `relativePath` from this program's folder (found through /proc/self/exe).
std::string besideProgram(const std::string& relativePath);

} // namespace ari
