/*
 * Replaces std::cout's buffer with one that looks at a thread-local pointer on each write. While a
 * ReaderOutput is open on a thread, the pointer leads to its string; otherwise the text goes on to
 * the original buffer. Captures nest by remembering the previous pointer, so they must end in
 * reverse order on the thread that opened them.
 */
#include "reader/ReaderOutput.h"

#include <iostream>
#include <streambuf>

#include "base/StandardStreams.h"

namespace ari {
namespace {

thread_local std::string* capture = nullptr;

// Unbuffered, so that nothing of one thread waits in a buffer another thread flushes.
class RoutingBuffer : public std::streambuf {
public:
    explicit RoutingBuffer(std::streambuf* stdoutBuffer) : stdout_(stdoutBuffer) {}

protected:
    int_type overflow(int_type c) override
    {
        // An eof argument carries no character to write, and not_eof reports success.
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize n) override
    {
        if (capture) {
            capture->append(text, static_cast<std::size_t>(n));
            return n;
        }
        const std::streamsize written = stdout_->sputn(text, n);
        // A short write is noted here as well as returned, since the caller may not look at the
        // stream's state.
        if (written != n) noteStandardOutputFailure();
        return written;
    }
    int sync() override
    {
        // A flush inside a capture must not reach the stdout buffer that other threads share.
        if (capture) return 0;
        const int synced = stdout_->pubsync();
        if (synced != 0) noteStandardOutputFailure();
        return synced;
    }

private:
    std::streambuf* stdout_;
};

} // namespace

void routeReaderOutput()
{
    // Never destroyed: std::cout is flushed at exit, after static objects are gone.
    static RoutingBuffer* const routing = new RoutingBuffer(std::cout.rdbuf());
    // The test makes a repeated call harmless.
    if (std::cout.rdbuf() != routing) std::cout.rdbuf(routing);
}

ReaderOutput::ReaderOutput() : outer_(capture) { capture = &text_; }

ReaderOutput::~ReaderOutput() { stop(); }

void ReaderOutput::stop()
{
    // Runs again from the destructor after an early stop; restoring outer_ a second time could cut
    // off a capture opened since.
    if (stopped_) return;
    capture = outer_;
    stopped_ = true;
}

std::string ReaderOutput::lines(const std::string& prefix) const
{
    std::string lines;
    for (std::size_t start = 0; start < text_.size();) {
        const std::size_t end = text_.find('\n', start);
        // A last line without a newline runs to the end of the text. "a\n\nb" gives three prefixed
        // lines, the middle one empty, while a closing newline adds none.
        const std::size_t stop = end == std::string::npos ? text_.size() : end;
        lines += prefix + ": " + text_.substr(start, stop - start) + "\n";
        start = stop + 1;
    }
    return lines;
}

std::string fileMessage(const std::string& file, const std::string& what)
{
    const std::string named = file + ": ";
    return what.rfind(named, 0) == 0 ? what : named + what;
}

} // namespace ari
