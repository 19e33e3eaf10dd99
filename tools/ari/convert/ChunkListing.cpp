/*
 * Lays the frame list out in chunks and gathers one text line for each, printing them together
 * only after the whole layout has succeeded.
 */
#include "convert/ChunkListing.h"

#include <iostream>
#include <stdexcept>

namespace ari {

int listChunks(const FrameSource& source)
{
    const SequenceFrames inputs = listSequenceFrames(source.pattern, source.input, source.frames, source.chunk);
    if (inputs.listed.empty()) throw std::runtime_error("no files match " + source.input);
    const std::vector<FrameSpan> chunks = chunkLayout(source.chunk, inputs.listed.size());
    std::string text;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const FrameSpan& chunk = chunks[i];
        text += std::to_string(i + 1) + ' ';
        // Spans hold positions in the list, end exclusive; an empty one has no first or last frame
        // to look up. Frames 10, 11, 20 in one chunk give "1 10-20 3".
        text += chunk.count() == 0 ? std::string("-")
                                   : std::to_string(inputs.listed[chunk.begin]) + '-' +
                                         std::to_string(inputs.listed[chunk.end - 1]);
        text += ' ' + std::to_string(chunk.count()) + '\n';
    }
    std::cout << text << std::flush;
    return 0;
}

} // namespace ari
