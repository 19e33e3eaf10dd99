#pragma once
// FFmpeg's messages never reach the terminal: av_log goes to a callback that keeps the last error
// line of the calling thread, so that a failure's exception can say what FFmpeg said.
#include <stdexcept>
#include <string>

namespace ari {

// Installs the callback (once per process) and forgets this thread's last error line.
void captureFfmpegLog();

// "`what`: " and FFmpeg's last error line on this thread, or the text of `code` when it logged none.
std::runtime_error ffmpegFailure(const std::string& what, int code);

} // namespace ari
