#pragma once
// Publishing a finished file: its bytes go to a new file created exclusively beside the final
// name (never through a symbolic link, mode from the umask), its blocks allocated first where the
// file system can, every write is checked, the file is flushed (and, when asked, synced) and only
// then renamed into place. A failure leaves neither the temporary file nor anything at the final
// name that was not there before. A fatal signal removes the temporary file (UnfinishedFiles).
#include <span>
#include <string>

namespace ari {

struct PublishRules {
    bool noClobber = false;  // never replace an existing file: a name that appeared meanwhile wins
    bool sync = false;       // fsync the file and its folder before reporting success
};

enum class Publication { Written, Kept };

// Throws std::runtime_error naming `finalPath` and the reason. With noClobber, Kept when a file
// (or a link to one) was at the name by the time of the rename; a folder or a dangling link
// there is an error.
Publication publishFile(const std::string& finalPath, std::span<const unsigned char> bytes, const PublishRules& rules);

// The same for a file made of pieces held apart (a header and samples encoded where they lie),
// written one after the other.
using FilePiece = std::span<const unsigned char>;
Publication publishFile(const std::string& finalPath, std::span<const FilePiece> pieces, const PublishRules& rules);

// For --no-clobber before any work: true when a file (or a link to one) is at `path`; false when
// nothing is; throws std::runtime_error for a folder or a dangling link, which no run can keep.
bool finishedOutputExists(const std::string& path);

// The marker in every temporary name: "FOLDER/.ari-tmp-" and 12 random characters.
inline constexpr const char* temporaryMarker = ".ari-tmp-";

} // namespace ari
