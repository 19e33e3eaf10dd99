#pragma once
// The decoder's mode numbers. Every enumeration has int as its underlying type, so any int a
// caller casts to it is a valid value; the setters decide which ones they accept.

namespace ArriRaw {

enum DeBayeringMode : int {
    ADA_1_HW = 0,  // bilinear
    ADA_2_SW = 1,  // Malvar-He-Cutler
    ADA_3_HW = 2,  // edge-directed
    ADA_3_SW = 3,  // edge-directed
    ADA_5_HW = 4,  // RCD
    ADA_5_SW = 5,  // the best tier
};
inline constexpr DeBayeringMode lastDeBayeringMode = ADA_5_SW;

enum ColorSpace : int {
    Video_ITU709 = 0,
    LogC_CameraNative = 1,
    Video_P3 = 2,
    SceneLinear_Aces = 3,
    LogC_Film = 4,
    LogC_WideGamut = 5,
    LogC_Monochrome = 6,
    Video_Monochrome = 7,
    SceneLinear_WideGamut = 8,
    SceneLinear_CameraNative = 9,
    Video_ITU2020 = 10,
    Video_DCI_D60 = 11,
    Video_DCI_D65 = 12,
};
inline constexpr ColorSpace lastColorSpace = Video_DCI_D65;

// 0..108 are the named modes (see ArriRawUtils::getDownscaleModeAsText). NATIVE_ACTIVE is the
// decoder's own mode for an active width that no named native mode has: it renders the active area.
enum DownscaleMode : int {
    NATIVE_3414PX = 0,
    NATIVE_2880PX = 1,
    NATIVE_2868PX = 2,
    NATIVE_2578PX = 3,
    NATIVE_6560PX = 4,
    NATIVE_5120PX = 5,
    NATIVE_4320PX = 6,
    NATIVE_3168PX = 7,
    NATIVE_3424PX = 8,
    NATIVE_2592PX = 9,
    NATIVE_3200PX = 10,
    NATIVE_1920PX = 11,
    LAST_NAMED_DOWNSCALE_MODE = 108,
    NATIVE_ACTIVE = 1000,
};

enum RenderMode : int { RENDER_CPU = 0 };

} // namespace ArriRaw
