#pragma once
// An image read back whole through OpenImageIO, in ari_imagewriter.so (loaded on first use):
// what `ari convert --verify` asks of each output.
#include <string>

namespace ari {

// Throws std::runtime_error with OpenImageIO's reason when `path` does not open as an image or
// its pixels do not all read; or when the module does not load.
void readBackImage(const std::string& path);

} // namespace ari
