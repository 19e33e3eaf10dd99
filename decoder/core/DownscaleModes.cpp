/*
 * Resolves numbered down-scale modes from one constant table and turns the parts of a row into
 * figures. A caller takes a row by its number, then passes the row's format and aspect to the two
 * switches to get an output width and a crop ratio. The search by width goes the other way, from a
 * sensor width to the number of a native row. Nothing here changes at run time, so the functions
 * can be called in any order and from several threads at once.
 */
#include "core/DownscaleModes.h"

namespace ArriRaw::core {
namespace {

// A row's position is its mode number, and the trailing numbers are only comments, so inserting or
// reordering rows changes the meaning of the numbers after them. A new mode belongs at the end,
// together with a higher namedDownscaleModeCount. Too many rows for that count do not compile, but
// too few do: the rest are filled with zeros, giving a null name and a Native format of width 0,
// which a search for width 0 would then find.
constexpr DownscaleModeInfo modes[namedDownscaleModeCount] = {
    {"NATIVE_3414PX", TargetFormat::Native, Aspect::Keep, 3414},  // 0
    {"NATIVE_2880PX", TargetFormat::Native, Aspect::Keep, 2880},  // 1
    {"NATIVE_2868PX", TargetFormat::Native, Aspect::Keep, 2868},  // 2
    {"NATIVE_2578PX", TargetFormat::Native, Aspect::Keep, 2578},  // 3
    {"NATIVE_6560PX", TargetFormat::Native, Aspect::Keep, 6560},  // 4
    {"NATIVE_5120PX", TargetFormat::Native, Aspect::Keep, 5120},  // 5
    {"NATIVE_4320PX", TargetFormat::Native, Aspect::Keep, 4320},  // 6
    {"NATIVE_3168PX", TargetFormat::Native, Aspect::Keep, 3168},  // 7
    {"NATIVE_3424PX", TargetFormat::Native, Aspect::Keep, 3424},  // 8
    {"NATIVE_2592PX", TargetFormat::Native, Aspect::Keep, 2592},  // 9
    {"NATIVE_3200PX", TargetFormat::Native, Aspect::Keep, 3200},  // 10
    {"NATIVE_1920PX", TargetFormat::Native, Aspect::Keep, 1920},  // 11
    {"SD_FROM_2880PX", TargetFormat::SD, Aspect::Keep, 2880},  // 12
    {"HD_1_78_FROM_3414PX", TargetFormat::HD, Aspect::A178, 3414},  // 13
    {"HD_1_85_FROM_3414PX", TargetFormat::HD, Aspect::A185, 3414},  // 14
    {"HD_2_39_FROM_3414PX", TargetFormat::HD, Aspect::A239, 3414},  // 15
    {"HD_1_78_FROM_2880PX", TargetFormat::HD, Aspect::A178, 2880},  // 16
    {"HD_2_39_FROM_2880PX", TargetFormat::HD, Aspect::A239, 2880},  // 17
    {"HD_2_39_FROM_2578PX", TargetFormat::HD, Aspect::A239, 2578},  // 18
    {"HD_FROM_2880PX", TargetFormat::HD, Aspect::Keep, 2880},  // 19
    {"HD_FROM_6560PX", TargetFormat::HD, Aspect::Keep, 6560},  // 20
    {"HD_2_39_FROM_6560PX", TargetFormat::HD, Aspect::A239, 6560},  // 21
    {"HD_1_85_FROM_6560PX", TargetFormat::HD, Aspect::A185, 6560},  // 22
    {"HD_1_78_FROM_6560PX", TargetFormat::HD, Aspect::A178, 6560},  // 23
    {"HD_FROM_5120PX", TargetFormat::HD, Aspect::Keep, 5120},  // 24
    {"HD_2_39_FROM_5120PX", TargetFormat::HD, Aspect::A239, 5120},  // 25
    {"HD_1_85_FROM_5120PX", TargetFormat::HD, Aspect::A185, 5120},  // 26
    {"HD_1_78_FROM_5120PX", TargetFormat::HD, Aspect::A178, 5120},  // 27
    {"HD_FROM_4320PX", TargetFormat::HD, Aspect::Keep, 4320},  // 28
    {"HD_2_39_FROM_4320PX", TargetFormat::HD, Aspect::A239, 4320},  // 29
    {"HD_1_85_FROM_4320PX", TargetFormat::HD, Aspect::A185, 4320},  // 30
    {"HD_1_78_FROM_4320PX", TargetFormat::HD, Aspect::A178, 4320},  // 31
    {"HD_FROM_3168PX", TargetFormat::HD, Aspect::Keep, 3168},  // 32
    {"HD_FROM_3200PX", TargetFormat::HD, Aspect::Keep, 3200},  // 33
    {"HD_FROM_1920PX", TargetFormat::HD, Aspect::Keep, 1920},  // 34
    {"TWO_K_1_78_FROM_3414PX", TargetFormat::TwoK, Aspect::A178, 3414},  // 35
    {"TWO_K_DCI_1_85_FROM_3414PX", TargetFormat::TwoKDci, Aspect::A185, 3414},  // 36
    {"TWO_K_1_85_FROM_3414PX", TargetFormat::TwoK, Aspect::A185, 3414},  // 37
    {"TWO_K_2_39_FROM_3414PX", TargetFormat::TwoK, Aspect::A239, 3414},  // 38
    {"TWO_K_FROM_2880PX", TargetFormat::TwoK, Aspect::Keep, 2880},  // 39
    {"TWO_K_FROM_2868PX", TargetFormat::TwoK, Aspect::Keep, 2868},  // 40
    {"TWO_K_1_78_FROM_2880PX", TargetFormat::TwoK, Aspect::A178, 2880},  // 41
    {"TWO_K_1_78_FROM_2868PX", TargetFormat::TwoK, Aspect::A178, 2868},  // 42
    {"TWO_K_2_39_FROM_2880PX", TargetFormat::TwoK, Aspect::A239, 2880},  // 43
    {"TWO_K_DCI_1_85_FROM_2880PX", TargetFormat::TwoKDci, Aspect::A185, 2880},  // 44
    {"TWO_K_2_39_FROM_2578PX", TargetFormat::TwoK, Aspect::A239, 2578},  // 45
    {"TWO_K_FROM_6560PX", TargetFormat::TwoK, Aspect::Keep, 6560},  // 46
    {"TWO_K_2_39_FROM_6560PX", TargetFormat::TwoK, Aspect::A239, 6560},  // 47
    {"TWO_K_1_85_FROM_6560PX", TargetFormat::TwoK, Aspect::A185, 6560},  // 48
    {"TWO_K_DCI_1_85_FROM_6560PX", TargetFormat::TwoKDci, Aspect::A185, 6560},  // 49
    {"TWO_K_1_78_FROM_6560PX", TargetFormat::TwoK, Aspect::A178, 6560},  // 50
    {"TWO_K_FROM_5120PX", TargetFormat::TwoK, Aspect::Keep, 5120},  // 51
    {"TWO_K_2_39_FROM_5120PX", TargetFormat::TwoK, Aspect::A239, 5120},  // 52
    {"TWO_K_1_85_FROM_5120PX", TargetFormat::TwoK, Aspect::A185, 5120},  // 53
    {"TWO_K_DCI_1_85_FROM_5120PX", TargetFormat::TwoKDci, Aspect::A185, 5120},  // 54
    {"TWO_K_1_78_FROM_5120PX", TargetFormat::TwoK, Aspect::A178, 5120},  // 55
    {"TWO_K_FROM_4320PX", TargetFormat::TwoK, Aspect::Keep, 4320},  // 56
    {"TWO_K_2_39_FROM_4320PX", TargetFormat::TwoK, Aspect::A239, 4320},  // 57
    {"TWO_K_1_85_FROM_4320PX", TargetFormat::TwoK, Aspect::A185, 4320},  // 58
    {"TWO_K_DCI_1_85_FROM_4320PX", TargetFormat::TwoKDci, Aspect::A185, 4320},  // 59
    {"TWO_K_1_78_FROM_4320PX", TargetFormat::TwoK, Aspect::A178, 4320},  // 60
    {"TWO_K_FROM_3168PX", TargetFormat::TwoK, Aspect::Keep, 3168},  // 61
    {"TWO_K_FROM_3200PX", TargetFormat::TwoK, Aspect::Keep, 3200},  // 62
    {"QUAD_HD_1_85_FROM_3414PX", TargetFormat::QuadHD, Aspect::A185, 3414},  // 63
    {"QUAD_HD_2_39_FROM_3414PX", TargetFormat::QuadHD, Aspect::A239, 3414},  // 64
    {"QUAD_HD_2_39_FROM_2880PX", TargetFormat::QuadHD, Aspect::A239, 2880},  // 65
    {"QUAD_HD_2_39_FROM_2578PX", TargetFormat::QuadHD, Aspect::A239, 2578},  // 66
    {"QUAD_HD_FROM_2880PX", TargetFormat::QuadHD, Aspect::Keep, 2880},  // 67
    {"QUAD_HD_FROM_6560PX", TargetFormat::QuadHD, Aspect::Keep, 6560},  // 68
    {"QUAD_HD_2_39_FROM_6560PX", TargetFormat::QuadHD, Aspect::A239, 6560},  // 69
    {"QUAD_HD_1_85_FROM_6560PX", TargetFormat::QuadHD, Aspect::A185, 6560},  // 70
    {"QUAD_HD_1_78_FROM_6560PX", TargetFormat::QuadHD, Aspect::A178, 6560},  // 71
    {"QUAD_HD_FROM_5120PX", TargetFormat::QuadHD, Aspect::Keep, 5120},  // 72
    {"QUAD_HD_2_39_FROM_5120PX", TargetFormat::QuadHD, Aspect::A239, 5120},  // 73
    {"QUAD_HD_1_85_FROM_5120PX", TargetFormat::QuadHD, Aspect::A185, 5120},  // 74
    {"QUAD_HD_1_78_FROM_5120PX", TargetFormat::QuadHD, Aspect::A178, 5120},  // 75
    {"QUAD_HD_FROM_4320PX", TargetFormat::QuadHD, Aspect::Keep, 4320},  // 76
    {"QUAD_HD_2_39_FROM_4320PX", TargetFormat::QuadHD, Aspect::A239, 4320},  // 77
    {"QUAD_HD_1_85_FROM_4320PX", TargetFormat::QuadHD, Aspect::A185, 4320},  // 78
    {"QUAD_HD_1_78_FROM_4320PX", TargetFormat::QuadHD, Aspect::A178, 4320},  // 79
    {"QUAD_HD_FROM_3168PX", TargetFormat::QuadHD, Aspect::Keep, 3168},  // 80
    {"QUAD_HD_FROM_3200PX", TargetFormat::QuadHD, Aspect::Keep, 3200},  // 81
    {"FOUR_K_DCI_1_78_FROM_3414PX", TargetFormat::FourKDci, Aspect::A178, 3414},  // 82
    {"FOUR_K_1_78_FROM_3414PX", TargetFormat::FourK, Aspect::A178, 3414},  // 83
    {"FOUR_K_DCI_1_85_FROM_3414PX", TargetFormat::FourKDci, Aspect::A185, 3414},  // 84
    {"FOUR_K_1_85_FROM_3414PX", TargetFormat::FourK, Aspect::A185, 3414},  // 85
    {"FOUR_K_2_39_FROM_3414PX", TargetFormat::FourK, Aspect::A239, 3414},  // 86
    {"FOUR_K_DCI_1_78_FROM_2880PX", TargetFormat::FourKDci, Aspect::A178, 2880},  // 87
    {"FOUR_K_DCI_1_85_FROM_2880PX", TargetFormat::FourKDci, Aspect::A185, 2880},  // 88
    {"FOUR_K_2_39_FROM_2880PX", TargetFormat::FourK, Aspect::A239, 2880},  // 89
    {"FOUR_K_2_39_FROM_2578PX", TargetFormat::FourK, Aspect::A239, 2578},  // 90
    {"FOUR_K_FROM_2880PX", TargetFormat::FourK, Aspect::Keep, 2880},  // 91
    {"FOUR_K_FROM_6560PX", TargetFormat::FourK, Aspect::Keep, 6560},  // 92
    {"FOUR_K_2_39_FROM_6560PX", TargetFormat::FourK, Aspect::A239, 6560},  // 93
    {"FOUR_K_1_85_FROM_6560PX", TargetFormat::FourK, Aspect::A185, 6560},  // 94
    {"FOUR_K_DCI_1_85_FROM_6560PX", TargetFormat::FourKDci, Aspect::A185, 6560},  // 95
    {"FOUR_K_1_78_FROM_6560PX", TargetFormat::FourK, Aspect::A178, 6560},  // 96
    {"FOUR_K_FROM_5120PX", TargetFormat::FourK, Aspect::Keep, 5120},  // 97
    {"FOUR_K_2_39_FROM_5120PX", TargetFormat::FourK, Aspect::A239, 5120},  // 98
    {"FOUR_K_1_85_FROM_5120PX", TargetFormat::FourK, Aspect::A185, 5120},  // 99
    {"FOUR_K_DCI_1_85_FROM_5120PX", TargetFormat::FourKDci, Aspect::A185, 5120},  // 100
    {"FOUR_K_1_78_FROM_5120PX", TargetFormat::FourK, Aspect::A178, 5120},  // 101
    {"FOUR_K_FROM_4320PX", TargetFormat::FourK, Aspect::Keep, 4320},  // 102
    {"FOUR_K_2_39_FROM_4320PX", TargetFormat::FourK, Aspect::A239, 4320},  // 103
    {"FOUR_K_1_85_FROM_4320PX", TargetFormat::FourK, Aspect::A185, 4320},  // 104
    {"FOUR_K_DCI_1_85_FROM_4320PX", TargetFormat::FourKDci, Aspect::A185, 4320},  // 105
    {"FOUR_K_1_78_FROM_4320PX", TargetFormat::FourK, Aspect::A178, 4320},  // 106
    {"FOUR_K_FROM_3168PX", TargetFormat::FourK, Aspect::Keep, 3168},  // 107
    {"FOUR_K_FROM_3200PX", TargetFormat::FourK, Aspect::Keep, 3200},  // 108
};

} // namespace

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// freed. Mode 36, for example, yields TwoKDci, A185 and 3414: targetWidth gives 1998, aspectRatio
// 1.85, and 1998 / 1.85 is an output height of 1080.
const DownscaleModeInfo* findDownscaleMode(int mode) noexcept {
    // Both ends are tested before indexing: -1 and 109 give nullptr, while 0 and 108 are the first
    // and last rows.
    if (mode < 0 || mode >= namedDownscaleModeCount) return nullptr;
    return &modes[mode];
}

// The result can be mode 0, which is what width 3414 gives, so callers must test whether the
// optional holds a value and not whether the number is nonzero. The match is exact: 2881 finds
// nothing, although 2880 is mode 1.
std::optional<int> nativeModeForWidth(int activeWidth) noexcept {
    // Widths recur across formats (2880 is also the source of the SD row 12), so the format is
    // tested as well and the result does not rest on native rows standing first. Native widths are
    // distinct, so at most one row can match.
    for (int i = 0; i < namedDownscaleModeCount; ++i)
        if (modes[i].format == TargetFormat::Native && modes[i].sourceWidth == activeWidth) return i;
    return std::nullopt;
}

// The width depends on the format alone, except for FourKDci; a TwoK row gives 2048 whether it
// keeps the aspect or crops to 2.39. There is no default case, so a compiler that checks enum
// switches can report a format added without a width.
int targetWidth(TargetFormat format, Aspect aspect) noexcept {
    switch (format) {
    // Zero means that the format sets no width of its own, so it has to be handled before it is
    // used as a size or a divisor.
    case TargetFormat::Native: return 0;
    case TargetFormat::SD: return 1024;
    case TargetFormat::HD: return 1920;
    case TargetFormat::TwoK: return 2048;
    // Table rows pair this format with A185 only, and 1998 / 1.85 gives 1080 lines.
    case TargetFormat::TwoKDci: return 1998;
    case TargetFormat::QuadHD: return 3840;
    case TargetFormat::FourK: return 4096;
    // The two widths lead to the same height: 3840 at 16:9 and 3996 at 1.85 both give 2160 lines.
    // Keep and A239 would also get 3996, though no table row combines them with this format.
    case TargetFormat::FourKDci: return aspect == Aspect::A178 ? 3840 : 3996;
    }
    // Reached only by a value outside the enumerators, such as a bad cast; it then reads like
    // Native.
    return 0;
}

// Ratios are width over height, so a height is found by dividing. Since 1.85 and 2.39 have no
// exact binary form, such a quotient can fall just beside a whole number and needs rounding, not
// truncation.
double aspectRatio(Aspect aspect) noexcept {
    switch (aspect) {
    // Marks that no crop is wanted; test for it before dividing by the result.
    case Aspect::Keep: return 0.0;
    // The exact ratio is used, not 1.78: 1920 wide gives 1080 lines, where 1.78 would give about
    // 1078.7. The operands must stay floating point, as 16 / 9 in integers is 1.
    case Aspect::A178: return 16.0 / 9.0;
    case Aspect::A185: return 1.85;
    case Aspect::A239: return 2.39;
    }
    return 0.0;
}

} // namespace ArriRaw::core
