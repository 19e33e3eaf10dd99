#pragma once
// Whether an image file is as long as its own structure declares: readers forgive a missing tail
// (OpenImageIO reads a DPX cut short, a PNG without its IEND chunk, a JPEG without its end marker
// and a TIFF whose directory is cut as if whole), so `--verify` checks it too. Only a file shorter
// than its structure is cut: bytes after a JPEG's end marker or a PNG's IEND, a DPX longer than
// its header's file size, BigTIFF, files of other writers are whole.
#include <string>

#include "picture/OutputFormat.h"

namespace ari {

// Empty when `path` holds all that its `format` structure declares (EXR and PPM: always,
// OpenImageIO finds their short files itself; a file not of the format is OpenImageIO's to
// refuse); else why not, e.g. "the file is 1200 bytes, its header says 8192".
std::string cutShortReason(const std::string& path, FileFormat format);

} // namespace ari
