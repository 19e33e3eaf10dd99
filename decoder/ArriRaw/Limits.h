#pragma once
// The ranges the decoder accepts, named once: the header checks, the settings' setters and the
// renderer's own contract checks all read them from here.
#include <cstdint>

namespace ArriRaw::limits {

// Stored raster: each side even and in minSide..maxSide, at most maxPixels samples.
inline constexpr std::uint32_t minSide = 2;
inline constexpr std::uint32_t maxSide = 32768;
inline constexpr std::uint64_t maxPixels = std::uint64_t{1} << 28;

// Settings; a header value outside a range falls back to the default.
inline constexpr int minSharpness = 1, maxSharpness = 100, defaultSharpness = 50;
inline constexpr int minIso = 50, maxIso = 12800, defaultIso = 800;
inline constexpr double minAnamorph = 0.5, maxAnamorph = 4.0;
inline constexpr int minProxyFactor = 2, maxProxyFactor = 3, defaultProxyFactor = 2;

// White-balance gains are in (0, maxWhiteBalanceGain]; anything beyond is a damaged header.
inline constexpr float maxWhiteBalanceGain = 64.0f;

} // namespace ArriRaw::limits
