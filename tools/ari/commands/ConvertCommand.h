#pragma once
// `ari convert [options] IN OUT`: one frame or a numbered sequence to EXR, TIFF, DPX, PNG, PPM
// or JPEG. Returns the exit status: 0 when every frame was written (or kept by --no-clobber), 1
// when any failed or was missing.
#include <string>
#include <vector>

namespace ari {

int runConvert(const std::vector<std::string>& arguments);

} // namespace ari
