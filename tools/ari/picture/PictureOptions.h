#pragma once
// What is done to a frame's picture before it becomes a file or a movie's frame: the colour space
// it is decoded in, the review transform and its look, the orientation, the review size and the
// frame's threads.
#include <string>

#include "picture/ReviewSize.h"

namespace ari {

// --look: the ACES output transform through the shipped OpenColorIO config, or the technical view.
enum class ReviewLook { Aces, Technical };

struct PictureOptions {
    std::string colorSpace;  // set on the reader before each frame; empty: the reader's own
    bool review = false;     // LogC (or scene-linear) frames through the Rec709 review transform
    ReviewLook look = ReviewLook::Aces;
    // The pixels as stored with the frame's orientation recorded, in the formats that record one
    // (carriesOrientation); otherwise they are turned upright and orientation 1 is written.
    bool keepOrientation = false;
    ReviewSize resize;  // --resize of a --review output; empty: the frame's size
    int threads = 0;    // the frame's share of the machine, as the reader's (threadShare); 0: every thread
};

} // namespace ari
