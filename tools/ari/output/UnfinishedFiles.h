#pragma once
// The files this process is writing, so that a fatal signal does not leave them behind. A signal
// handler may only read this table and call unlink(); a name is complete before its slot is
// marked busy, and a slot is freed only after its file was renamed or removed.
#include <string>

namespace ari {

class UnfinishedFiles {
public:
    // Installs the handlers once: every catchable signal whose default is to end the process
    // removes the files being written, then ends the process as the signal would have. SIGPIPE
    // and SIGXFSZ are ignored instead, so that a closed pipe or a file size limit become write
    // errors that the caller reports. Signals that were ignored when the program started stay
    // ignored (nohup keeps working).
    static void installSignalHandlers();

    // Tracks `path` until release(); returns the slot, or -1 when the table is full or the name
    // too long (the file is still written, only not cleaned up on a signal).
    static int track(const std::string& path);
    static void release(int slot);
};

} // namespace ari
