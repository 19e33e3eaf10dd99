/*
 * Keeps FFmpeg's first error line per thread and builds exceptions from it: captureFfmpegLog
 * clears the line before an operation, and a failed call inside it then reports that line or,
 * without one, the text of its code.
 */
#include "FfmpegLog.h"

#include <cstdarg>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace ari {
namespace {

thread_local std::string firstErrorLine;

void keepFirstError(void* object, int level, const char* format, va_list arguments)
{
    // Higher levels are less severe, so warnings and chatter are dropped here.
    if (level > AV_LOG_ERROR || !firstErrorLine.empty()) return;
    char line[1024];
    int printPrefix = 0;  // no "[dnxhd @ 0x...]": the exception says what failed
    av_log_format_line2(object, level, format, arguments, line, sizeof line, &printPrefix);
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    firstErrorLine = text;
}

} // namespace

void captureFfmpegLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(&keepFirstError); });
    firstErrorLine.clear();
}

std::runtime_error ffmpegFailure(const std::string& what, int code)
{
    std::string reason = firstErrorLine;
    if (reason.empty()) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(code, text, sizeof text);
        reason = text;
    }
    // Used up, so that the next failure does not report this one's cause.
    firstErrorLine.clear();
    return std::runtime_error(what + ": " + reason);
}

void checkFfmpeg(int code, const std::string& what)
{
    if (code < 0) throw ffmpegFailure(what, code);
}

} // namespace ari
