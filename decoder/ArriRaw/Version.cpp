/*
 * Fills the version record, starting from zeros, and words its text from the same numbers.
 */
#include "ArriRaw/Version.h"

#include <cstdio>

namespace ArriRaw {

namespace {
// Raising this changes both the version field and the printed text.
constexpr std::int32_t highestContentVersion = 8;
}

ArriRawSDKVersion getArriRawSDKVersion() noexcept {
    ArriRawSDKVersion v{};
    v.version = highestContentVersion;
    v.major = 0;
    v.minor = 1;
    v.patch = 0;
    std::snprintf(v.versionText, sizeof v.versionText,
                  "open ARRIRAW decoder %d.%d.%d (libarriraw, not the camera maker's SDK), content versions up to %d",
                  v.major, v.minor, v.patch, v.version);
    return v;
}

} // namespace ArriRaw
