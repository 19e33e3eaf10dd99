#include "HintNames.h"

namespace arioiio {

const std::vector<std::string>& debayerNames()
{
    static const std::vector<std::string> names = {"ADA_1_HW", "CAMERA", "ADA_2_SW", "AMC_1", "ADA_3_SW", "ADA_3",
                                                   "ADA_3_HW", "ADA_HW", "ADA_5_HW", "ADA_5_SW", "fast"};
    return names;
}

const std::vector<std::string>& colorSpaceNames()
{
    static const std::vector<std::string> names = {
        "Video_ITU709", "ITU709", "LogC_CameraNative", "CameraNative", "Video_P3", "P3",
        "SceneLinear_Aces", "ACES", "LogC_Film", "Film", "LogC_WideGamut", "WideGamut",
        "LogC_Monochrome", "Video_Monochrome", "SceneLinear_WideGamut", "SceneLinear_CameraNative",
        "Video_ITU2020", "Video_DCI_D60", "Video_DCI_D65"};
    return names;
}

// In the reader's own order. The 4K DCI 1.78 mode from 3414 px is set under its "ZZ" name.
const std::vector<std::string>& downScaleModeNames()
{
    static const std::vector<std::string> names = {
        "NATIVE_3414PX", "NATIVE_2880PX", "NATIVE_2868PX", "NATIVE_2578PX", "NATIVE_6560PX", "NATIVE_5120PX",
        "NATIVE_4320PX", "NATIVE_3168PX", "NATIVE_3424PX", "NATIVE_2592PX", "NATIVE_3200PX", "NATIVE_1920PX",
        "SD_FROM_2880PX", "HD_1_78_FROM_3414PX", "HD_1_85_FROM_3414PX", "HD_2_39_FROM_3414PX",
        "HD_1_78_FROM_2880PX", "HD_2_39_FROM_2880PX", "HD_2_39_FROM_2578PX", "HD_FROM_2880PX",
        "HD_FROM_6560PX", "HD_2_39_FROM_6560PX", "HD_1_85_FROM_6560PX", "HD_1_78_FROM_6560PX",
        "HD_FROM_5120PX", "HD_2_39_FROM_5120PX", "HD_1_85_FROM_5120PX", "HD_1_78_FROM_5120PX",
        "HD_FROM_4320PX", "HD_2_39_FROM_4320PX", "HD_1_85_FROM_4320PX", "HD_1_78_FROM_4320PX",
        "HD_FROM_3168PX", "HD_FROM_3200PX", "HD_FROM_1920PX", "TWO_K_1_78_FROM_3414PX",
        "TWO_K_DCI_1_85_FROM_3414PX", "TWO_K_1_85_FROM_3414PX", "TWO_K_2_39_FROM_3414PX",
        "TWO_K_FROM_2880PX", "TWO_K_FROM_2868PX", "TWO_K_1_78_FROM_2880PX", "TWO_K_1_78_FROM_2868PX",
        "TWO_K_2_39_FROM_2880PX", "TWO_K_DCI_1_85_FROM_2880PX", "TWO_K_2_39_FROM_2578PX",
        "TWO_K_FROM_6560PX", "TWO_K_2_39_FROM_6560PX", "TWO_K_1_85_FROM_6560PX",
        "TWO_K_DCI_1_85_FROM_6560PX", "TWO_K_1_78_FROM_6560PX", "TWO_K_FROM_5120PX",
        "TWO_K_2_39_FROM_5120PX", "TWO_K_1_85_FROM_5120PX", "TWO_K_DCI_1_85_FROM_5120PX",
        "TWO_K_1_78_FROM_5120PX", "TWO_K_FROM_4320PX", "TWO_K_2_39_FROM_4320PX", "TWO_K_1_85_FROM_4320PX",
        "TWO_K_DCI_1_85_FROM_4320PX", "TWO_K_1_78_FROM_4320PX", "TWO_K_FROM_3168PX", "TWO_K_FROM_3200PX",
        "QUAD_HD_1_85_FROM_3414PX", "QUAD_HD_2_39_FROM_3414PX", "QUAD_HD_2_39_FROM_2880PX",
        "QUAD_HD_2_39_FROM_2578PX", "QUAD_HD_FROM_2880PX", "QUAD_HD_FROM_6560PX",
        "QUAD_HD_2_39_FROM_6560PX", "QUAD_HD_1_85_FROM_6560PX", "QUAD_HD_1_78_FROM_6560PX",
        "QUAD_HD_FROM_5120PX", "QUAD_HD_2_39_FROM_5120PX", "QUAD_HD_1_85_FROM_5120PX",
        "QUAD_HD_1_78_FROM_5120PX", "QUAD_HD_FROM_4320PX", "QUAD_HD_2_39_FROM_4320PX",
        "QUAD_HD_1_85_FROM_4320PX", "QUAD_HD_1_78_FROM_4320PX", "QUAD_HD_FROM_3168PX",
        "QUAD_HD_FROM_3200PX", "ZZFOUR_K_DCI_1_78_FROM_3414PX", "FOUR_K_1_78_FROM_3414PX",
        "FOUR_K_DCI_1_85_FROM_3414PX", "FOUR_K_1_85_FROM_3414PX", "FOUR_K_2_39_FROM_3414PX",
        "FOUR_K_DCI_1_78_FROM_2880PX", "FOUR_K_DCI_1_85_FROM_2880PX", "FOUR_K_2_39_FROM_2880PX",
        "FOUR_K_2_39_FROM_2578PX", "FOUR_K_FROM_2880PX", "FOUR_K_FROM_6560PX", "FOUR_K_2_39_FROM_6560PX",
        "FOUR_K_1_85_FROM_6560PX", "FOUR_K_DCI_1_85_FROM_6560PX", "FOUR_K_1_78_FROM_6560PX",
        "FOUR_K_FROM_5120PX", "FOUR_K_2_39_FROM_5120PX", "FOUR_K_1_85_FROM_5120PX",
        "FOUR_K_DCI_1_85_FROM_5120PX", "FOUR_K_1_78_FROM_5120PX", "FOUR_K_FROM_4320PX",
        "FOUR_K_2_39_FROM_4320PX", "FOUR_K_1_85_FROM_4320PX", "FOUR_K_DCI_1_85_FROM_4320PX",
        "FOUR_K_1_78_FROM_4320PX", "FOUR_K_FROM_3168PX", "FOUR_K_FROM_3200PX"};
    return names;
}

} // namespace arioiio
