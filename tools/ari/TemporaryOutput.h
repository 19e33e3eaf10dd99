#pragma once
// An output file written under a temporary name beside its final one and renamed into place
// when complete, so that a reader (or a farm's next task) never sees half a file. The temporary
// file is removed when the writer fails, when the object goes without commit(), and when the
// process gets SIGINT, SIGTERM or SIGHUP while the file is being written.
#include <string>

namespace ari {

class TemporaryOutput {
public:
    explicit TemporaryOutput(std::string finalPath);
    ~TemporaryOutput();
    TemporaryOutput(const TemporaryOutput&) = delete;
    TemporaryOutput& operator=(const TemporaryOutput&) = delete;

    const std::string& path() const noexcept { return temporary_; }
    // Renames the temporary file to the final name; throws std::runtime_error on failure.
    void commit();

    // Installs the signal handlers that remove unfinished files; call once, before any writer.
    static void removeOnSignals();

    // The marker in every temporary name: "NAME.ari-tmp-PID-N".
    static constexpr const char* marker = ".ari-tmp-";

private:
    std::string final_;
    std::string temporary_;
    int slot_ = -1;
    bool committed_ = false;
};

} // namespace ari
