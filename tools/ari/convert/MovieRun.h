#pragma once
// What the parts of a movie conversion share: the request, the progress, the pictures decoded
// ahead, the burn-in's font and the movie's time code count.
#include <iostream>
#include <optional>
#include <string>

#include "base/Progress.h"
#include "convert/DecodeAhead.h"
#include "convert/MovieConversion.h"
#include "movie/BurnIn.h"
#include "movie/MoviePicture.h"

namespace ari {

// A position of the movie as a job left it: a picture, or why there is none.
struct DecodedPicture {
    std::optional<MoviePicture> picture;
    std::string failure;
};

struct MovieRun {
    const MovieRequest& request;
    Progress& progress;
    DecodeAhead<DecodedPicture> frames;
    std::optional<BurnInFont> burnInFont;  // when the frames get the burn-in
    bool dropFrame = false;  // the movie's time code, and the labels burnt in, count drop frame

    void say(const std::string& line)
    {
        if (!request.quiet) sayAlways(line);
    }
    void sayAlways(const std::string& line)
    {
        progress.message([&] {
            std::cout.flush();
            std::cerr << line << std::endl;
        });
    }
};

} // namespace ari
