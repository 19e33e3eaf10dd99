#pragma once
// "1 frame", "2 frames": a count and its noun, which takes an "s" unless the count is one.
#include <string>

namespace ari {

inline std::string counted(long long count, const std::string& noun)
{
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace ari
