#pragma once
// Publishing a finished file: its bytes go to a new file created exclusively beside the final
// name (never through a symbolic link, mode from the umask), its blocks allocated first where the
// file system can, every write is checked, the file is flushed (and, when asked, synced) and only
// then renamed into place. A failure leaves neither the temporary file nor anything at the final
// name that was not there before. A fatal signal removes the temporary file (UnfinishedFiles);
// what SIGKILL leaves, a later run removes (removeAbandonedTemporaries).
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ari {

struct PublishRules {
    bool noClobber = false;  // never replace an existing file: a name that appeared meanwhile wins
    bool sync = false;       // fsync the file and its folder before reporting success
};

enum class Publication { Written, Kept };

// A piece of a file: bytes written one after the other with the pieces before and after it.
using FilePiece = std::span<const unsigned char>;

// Throws std::runtime_error naming `finalPath` and the reason. With noClobber, Kept when a file
// (or a link to one) was at the name by the time of the rename; anything else there (a folder,
// a FIFO, a device, a dangling link) is an error.
Publication publishFile(const std::string& finalPath, std::span<const unsigned char> bytes, const PublishRules& rules);

// The same for a file made of pieces held apart (a header and samples encoded where they lie),
// written one after the other.
Publication publishFile(const std::string& finalPath, std::span<const FilePiece> pieces, const PublishRules& rules);

// The same for a file of `size` bytes that `fill` writes where they lie (each byte once, in any
// order; they are zero until written). Where the file system reserves the blocks up front, `fill`
// writes the temporary file's own pages through a shared mapping, each page made present first
// (on `threads` threads, 0: every hardware thread), so that a failure is an error here, never a
// signal, and no copy is made; elsewhere it fills memory that is then written.
Publication publishFilled(const std::string& finalPath, std::size_t size, int threads,
                          const std::function<void(std::span<unsigned char>)>& fill, const PublishRules& rules);

// A file being written beside `finalPath` under a temporary name (temporaryMarker), for a file
// that is written as it is made (a movie). It is removed on destruction unless published.
class TemporaryFile {
public:
    // Throws std::runtime_error naming `finalPath` when no temporary file can be made.
    explicit TemporaryFile(const std::string& finalPath);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Open for reading and writing, until publish().
    int fd() const { return fd_; }
    // The pieces one after the other, their blocks allocated first. Throws as publishFile.
    void write(std::span<const FilePiece> pieces);
    // The file made `size` bytes long, its blocks reserved and its pages present, mapped for
    // writing until publish(); empty where the file system cannot reserve blocks or map the file
    // (then write()). Page faults run on `threads` threads. Throws as publishFile.
    std::span<unsigned char> mapForFilling(std::size_t size, int threads);
    // Closes the file (synced when the rules say so) and renames it to the final name under
    // `rules`, as publishFile does. Throws std::runtime_error.
    Publication publish(const PublishRules& rules);

private:
    void writeAll(std::span<const unsigned char> bytes);
    // True when the file system reserved the blocks; throws when the disk is full.
    bool reserve(std::size_t size);
    void close(bool sync);
    void unmap() noexcept;

    std::string final_, path_;
    int fd_ = -1;
    int lockHolder_ = -1;  // after close(): the file's lock, held until destruction
    int slot_ = -1;
    bool published_ = false;
    std::span<unsigned char> mapped_;  // mapForFilling's mapping, until publish() or destruction
};

// For --no-clobber before any work: true when a file (or a link to one) is at `path`; false when
// nothing is; throws std::runtime_error for a folder, a FIFO, a device, a socket or a dangling
// link, which no run can keep.
bool finishedOutputExists(const std::string& path);

// Before any work: throws std::runtime_error naming `path` when a folder is there, which no
// finished file can replace.
void checkNoFolderAt(const std::string& path);

// The marker in every temporary name: "FOLDER/.ari-tmp-" and 12 random characters.
inline constexpr const char* temporaryMarker = ".ari-tmp-";

// Removes from the folder of `finalPath` the temporary files a run left when it was killed
// (SIGKILL, a node lost):
// regular files named exactly as ari names them (the marker and 12 characters of a-z, 0-9) that
// no live process holds. A file is held while it is written by the write lock TemporaryFile
// takes on it, which the kernel drops when its process ends; a file locked by anyone, or on a
// file system without locks, stays. Returns the paths removed.
std::vector<std::string> removeAbandonedTemporaries(const std::string& finalPath);

} // namespace ari
