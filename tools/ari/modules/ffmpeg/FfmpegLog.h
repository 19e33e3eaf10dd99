#pragma once
// FFmpeg's messages never reach the terminal: av_log goes to a callback that keeps the first error
// line of the calling thread, so that a failure's exception can say what FFmpeg said. The first,
// because FFmpeg logs the cause before its consequences ("Input dimensions too small, input must
// be at least 256x120", then "ff_frame_thread_encoder_init failed").
#include <stdexcept>
#include <string>

namespace ari {

// Installs the callback (once per process) and forgets this thread's error line.
void captureFfmpegLog();

// "`what`: " and FFmpeg's first error line on this thread since captureFfmpegLog, or the text of
// `code` when it logged none.
std::runtime_error ffmpegFailure(const std::string& what, int code);

// Throws ffmpegFailure(what, code) for a negative `code`.
void checkFfmpeg(int code, const std::string& what);

} // namespace ari
