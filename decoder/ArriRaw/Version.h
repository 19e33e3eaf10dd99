#pragma once
// Which decoder this is. The version number is the highest image content version it understands.
#include <cstdint>

#include "ArriRaw/Export.h"

namespace ArriRaw {

struct ArriRawSDKVersion {
    std::int32_t version;       // highest content version understood
    std::int32_t major;
    std::int32_t minor;
    std::int32_t patch;
    char versionText[256];      // NUL-terminated, bytes 16..271 of the record
};
static_assert(sizeof(ArriRawSDKVersion) == 272);

ARRIRAW_API ArriRawSDKVersion getArriRawSDKVersion() noexcept;

} // namespace ArriRaw
