#pragma once
// What the reader prints on standard output ("ERROR: ARI: ..." lines, through std::cout), taken
// off stdout so that ari's own stdout stays machine-readable, and handed to the user on stderr.
//
// std::cout is shared with the plug-in (one libstdc++), so its buffer is replaced once by one that
// routes each thread's output: to the thread's capture while one is open, else to stdout as before.
// Readers running in parallel (`convert --jobs`) thus never mix their lines, and nothing is locked.
#include <string>
#include <type_traits>

namespace ari {

// Routes std::cout through the per-thread captures. Once, before any thread is started.
void routeReaderOutput();

// While alive, what this thread prints on std::cout is kept (nested captures keep to the inner one).
class ReaderOutput {
public:
    ReaderOutput();
    ~ReaderOutput();
    ReaderOutput(const ReaderOutput&) = delete;
    ReaderOutput& operator=(const ReaderOutput&) = delete;

    // Ends the capture (the destructor's work, done early).
    void stop();
    // What was printed, as it was, and each line prefixed with "PREFIX: ".
    const std::string& text() const noexcept { return text_; }
    std::string lines(const std::string& prefix) const;

private:
    std::string text_;
    std::string* outer_;
    bool stopped_ = false;
};

// "FILE: WHAT", with the file named once: the reader's own messages may start with it already.
std::string fileMessage(const std::string& file, const std::string& what);

// Runs `call` with this thread's std::cout kept, then gives what it printed, each line after
// "ABOUT: ", to `deliver` (a string; empty when nothing was printed), also when `call` throws.
template <class Call, class Deliver>
auto withReaderOutput(const std::string& about, Call&& call, Deliver&& deliver)
{
    ReaderOutput said;
    try {
        if constexpr (std::is_void_v<decltype(call())>) {
            call();
            said.stop();
            deliver(said.lines(about));
        } else {
            auto result = call();
            said.stop();
            deliver(said.lines(about));
            return result;
        }
    } catch (...) {
        said.stop();
        deliver(said.lines(about));
        throw;
    }
}

} // namespace ari
