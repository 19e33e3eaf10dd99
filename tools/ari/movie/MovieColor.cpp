/*
 * Picks a movie's colour tags by comparing the decoder's colour space name with a few exact
 * strings. The review flag is tested first and settles the answer without consulting the frame.
 */
#include "movie/MovieColor.h"

#include <string>

#include "readerhost/FrameMetadata.h"

namespace ari {

MovieColorTags movieColorTags(const KelFB::FrameBuffer& fb, bool reviewRendered)
{
    constexpr MovieColorTags rec709{VideoPrimaries::Bt709, VideoTransfer::Bt709, VideoMatrix::Bt709};
    if (reviewRendered) return rec709;
    const std::string space = readerhost::decoderColorSpace(fb);
    if (space == "Video_ITU709") return rec709;
    if (space == "Video_ITU2020") return {VideoPrimaries::Bt2020, VideoTransfer::Bt2020Ten, VideoMatrix::Bt2020NonConstant};
    // The P3 renderings end in a 2.6 display gamma, which has no transfer code.
    if (space == "Video_P3") return {VideoPrimaries::DciP3, VideoTransfer::Unspecified, VideoMatrix::Bt709};
    // Same P3 gamut as above, but with a D65 white point, hence different primaries.
    if (space == "Video_DCI_D65") return {VideoPrimaries::DisplayP3, VideoTransfer::Unspecified, VideoMatrix::Bt709};
    // Any other name lands here, and still gets a definite matrix.
    return {VideoPrimaries::Unspecified, VideoTransfer::Unspecified, VideoMatrix::Bt709};
}

} // namespace ari
