#pragma once
// How a movie is written: its container, codec and rate, and the burn-in.
#include <string>

#include "movie/MovieFormat.h"

namespace ari {

struct MovieOptions {
    MovieContainer container = MovieContainer::Mov;
    MovieCodec codec = MovieCodec::ProresHq;
    int quality = -1;        // -1: the codec's default
    long long bitrate = 0;   // 0: none asked
    bool burnIn = false;     // time code, clip name and frame number in the bottom-left corner
    std::string burnInFont;  // the burn-in's font file; empty: fontconfig's monospace
};

} // namespace ari
