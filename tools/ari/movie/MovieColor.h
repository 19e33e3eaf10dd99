#pragma once
// The colour tags a movie carries for its frames: BT.709 throughout for the review rendering;
// otherwise what the decoder's colour space is, with primaries and transfer unspecified where the
// containers have no code for them (LogC, ARRI Wide Gamut, scene-linear, film matrices). The
// matrix is the one the frames are converted to Y'CbCr with.
#include "movie/MovieEncoder.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

// `reviewRendered`: the frame went through the review transform to a Rec.709 display.
MovieColorTags movieColorTags(const KelFB::FrameBuffer& fb, bool reviewRendered);

} // namespace ari
