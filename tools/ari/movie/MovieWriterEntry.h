#pragma once
// The entry points of ari_ffmpeg.so (FfmpegMovieWriter.cpp), which FfmpegModule.cpp
// looks up by these names. Each returns 0, or 1 with the reason in `error` (errorsAsText).
#include <cstddef>
#include <cstdint>

#include "movie/MovieEncoder.h"

namespace ari {

// Opens an encoder writing to `fd` and sets *writer to it.
using MovieOpenFunction = int (*)(const MovieSettings* settings, int fd, void** writer, char* error,
                                  std::size_t errorSize);
// One frame of width * height * 3 codes.
using MovieWriteFunction = int (*)(void* writer, const std::uint16_t* rgb, std::size_t count, char* error,
                                   std::size_t errorSize);
using MovieFinishFunction = int (*)(void* writer, char* error, std::size_t errorSize);
// Frees the writer; never fails.
using MovieCloseFunction = void (*)(void* writer);

inline constexpr const char* movieOpenSymbol = "ariMovieOpen";
inline constexpr const char* movieWriteSymbol = "ariMovieWrite";
inline constexpr const char* movieFinishSymbol = "ariMovieFinish";
inline constexpr const char* movieCloseSymbol = "ariMovieClose";

} // namespace ari
