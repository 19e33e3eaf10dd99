#pragma once
// `ari convert [options] IN OUT`: one frame or a numbered sequence to EXR, TIFF, DPX, PNG, PPM or
// JPEG, or one movie (.mov, .mxf, .mp4) from them; --list-chunks and --verify write nothing. The
// options are read and checked here (a ConvertRequest); convert/ConvertRun runs them. Returns
// the exit status: 0 when every frame was written (or kept by --no-clobber), 1 when any failed
// or was missing, or a movie could not be written or holds frames in place of bad ones (with
// --skip-bad-frames); throws UsageError (exit 2) before anything is read or written.
#include <string>
#include <vector>

namespace ari {

int runConvert(const std::vector<std::string>& arguments);

} // namespace ari
