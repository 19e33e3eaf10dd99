#pragma once
// The named down-scale modes: what each one renders, taken apart from its name once, here.
// A mode scales from one sensor width (the active width it is made for) to a target format,
// optionally cropping the active area to an aspect ratio first.
#include <optional>

namespace ArriRaw::core {

enum class TargetFormat { Native, SD, HD, TwoK, TwoKDci, QuadHD, FourK, FourKDci };
enum class Aspect { Keep, A178, A185, A239 };

struct DownscaleModeInfo {
    const char* name;
    TargetFormat format;
    Aspect aspect;
    int sourceWidth;  // active width the mode is made for
};

inline constexpr int namedDownscaleModeCount = 109;

// The mode numbered `mode` (0..108), or nullptr.
const DownscaleModeInfo* findDownscaleMode(int mode) noexcept;

// The named native mode of an active width, if there is one.
std::optional<int> nativeModeForWidth(int activeWidth) noexcept;

// Output width of a target format (0 for Native) and the aspect as a number (0 for Keep).
int targetWidth(TargetFormat format, Aspect aspect) noexcept;
double aspectRatio(Aspect aspect) noexcept;

} // namespace ArriRaw::core
