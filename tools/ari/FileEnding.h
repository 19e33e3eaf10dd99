#pragma once
// Whether an image file ari wrote still ends where its own structure says: readers forgive a
// missing tail (OpenImageIO reads a DPX cut short, a PNG without its IEND chunk, a JPEG without
// its end marker and a TIFF whose directory is cut as if whole), so `--verify` checks it too.
#include <string>

#include "OutputFormat.h"

namespace ari {

// Empty when `path` ends as a `format` file must (EXR and PPM: always, OpenImageIO finds their
// short files itself); else why not, e.g. "the file is 1200 bytes, its header says 8192".
std::string cutShortReason(const std::string& path, FileFormat format);

} // namespace ari
