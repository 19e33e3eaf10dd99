#pragma once
// A decoded frame made into a movie's picture: upright RGB rows of 16-bit codes, through the
// review transform when the movie carries the review rendering, resized when asked, with what the
// movie takes from the frame (time code, frame rate, colour tags, clip name).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "movie/MovieEncoder.h"
#include "picture/FramePixels.h"
#include "picture/PictureOptions.h"
#include "readerhost/FrameMetadata.h"

namespace KelFB {
class FrameBuffer;
}

namespace ari {

struct MoviePicture {
    int width = 0, height = 0;
    std::vector<std::uint16_t> rgb;  // width * height * 3, R G B, top row first
    std::string timeCode;            // the frame's own "hh:mm:ss:ff" (the header marks no drop frame); empty: none
    std::optional<readerhost::FrameRate> rate;
    MovieColorTags color;
    std::string clipName;            // the camera's clip name; empty when the frame has none
};

// `pixels` holds the frame's samples afterwards or not at all (the slot's buffer, reused). The
// picture is renderPicture's, upright; a half frame not reviewed becomes codes of its values
// clamped to 0..1. Throws std::runtime_error.
MoviePicture moviePicture(const KelFB::FrameBuffer& fb, FramePixels& pixels, const PictureOptions& options);

} // namespace ari
