/*
 * Lists the setting value names that hint messages print and that the reader's settings are tried
 * with. The debayer and colour-space lists are built once and shared; the other two are built anew
 * on each call.
 */
#include "HintNames.h"

#include <algorithm>

#include "KelFB/FrameBufferIO.h"
#include "readerhost/ColorTags.h"
#include "readerhost/PublishedNames.h"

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

std::vector<std::string> colorSpaceHintNames()
{
    std::vector<std::string> names = colorSpaceNames();
    // Dereferencing without a check holds because both calls read the same table, so each listed
    // name has tags. EI 800 makes LogC_WideGamut appear as "ARRI LogC3 (EI800)".
    for (const auto& space : readerhost::decoderColorSpaceNames()) names.push_back(readerhost::colorTags(space, 800)->name);
    return names;
}

std::vector<std::string> downScaleModeNames(const KelFB::FrameBufferIO& reader)
{
    return readerhost::publishedNames(reader, "downScaleModeNames");
}

} // namespace arioiio
