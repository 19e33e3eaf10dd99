#pragma once
#include <string>
#include <vector>

namespace ari {

// `ari make [options] OUT.ari`: writes a synthetic ARRIRAW file with the decoder's file writer,
// from a built-in scene, with every header field the decoder reads settable.
int runMake(const std::vector<std::string>& arguments);

} // namespace ari
