#include "output/OutputFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "base/RowBands.h"
#include "output/UnfinishedFiles.h"

namespace ari {
namespace {

std::runtime_error failure(const std::string& path, const std::string& what, int error)
{
    return std::runtime_error("cannot write " + path + ": " + what + (error ? std::string(": ") + std::strerror(error) : ""));
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr char suffixAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t suffixLength = 12;

// 12 characters from the kernel's random source: nobody can plant a link at the name in advance,
// and the name stays short whatever the length of the final one.
std::string randomSuffix()
{
    static constexpr const char* alphabet = suffixAlphabet;
    unsigned char bytes[suffixLength];
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error(std::string("no random bytes for a temporary name: ") + std::strerror(errno));
        got += static_cast<std::size_t>(n);
    }
    std::string suffix;
    for (const unsigned char b : bytes) suffix += alphabet[b % (sizeof suffixAlphabet - 1)];
    return suffix;
}

// What stands at a name that could not be taken: a file to keep, or an error.
bool keepable(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) return false;
    struct stat target {};
    if (::stat(path.c_str(), &target) != 0) throw failure(path, "a dangling symbolic link is in the way", 0);
    if (S_ISDIR(target.st_mode)) throw failure(path, "a folder is in the way", 0);
    // Known from stat alone: a FIFO is never opened, so nothing waits on its other end.
    if (!S_ISREG(target.st_mode))
        throw failure(path, std::string(S_ISFIFO(target.st_mode) ? "a FIFO" : S_ISSOCK(target.st_mode) ? "a socket" : "a device") +
                                " is in the way, not a finished output",
                      0);
    return true;
}

void syncFolder(const std::string& path)
{
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw failure(path, "cannot open its folder to sync it", errno);
    const int result = ::fsync(fd), error = errno;
    ::close(fd);
    if (result != 0 && error != EINVAL) throw failure(path, "fsync of its folder failed", error);
}

// Renames without replacing; where the file system cannot (EINVAL), a hard link does the same.
bool renameNoReplace(const std::string& from, const std::string& to, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = errno;
    if (error != EINVAL && error != ENOSYS) return false;
    if (::link(from.c_str(), to.c_str()) != 0) {
        error = errno;
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

// A write lock on the whole file, held by its open file description: it ends when the last
// descriptor of it is closed, by the process or by the kernel when the process dies. ENOLCK and
// EINVAL: a file system without locks.
enum class Lock { Taken, HeldElsewhere, Unsupported };
Lock lockWhole(int fd)
{
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return Lock::Taken;
    return errno == EAGAIN || errno == EACCES ? Lock::HeldElsewhere : Lock::Unsupported;
}

// True when `path` names the file open at `fd`, not one put there since.
bool namesOpenFile(const std::string& path, int fd)
{
    struct stat atName {}, open {};
    return ::lstat(path.c_str(), &atName) == 0 && ::fstat(fd, &open) == 0 && atName.st_dev == open.st_dev &&
           atName.st_ino == open.st_ino;
}

bool isTemporaryName(const char* name)
{
    const std::size_t marker = std::strlen(temporaryMarker);
    if (std::strncmp(name, temporaryMarker, marker) != 0 || std::strlen(name) != marker + suffixLength) return false;
    for (const char* c = name + marker; *c; ++c)
        if (!std::strchr(suffixAlphabet, *c)) return false;
    return true;
}

} // namespace

std::vector<std::string> removeAbandonedTemporaries(const std::string& finalPath)
{
    const std::string folder = folderOf(finalPath);
    std::vector<std::string> removed;
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return removed;
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!isTemporaryName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat link {};
        if (::lstat(path.c_str(), &link) != 0 || !S_ISREG(link.st_mode)) continue;
        // Read and write: a write lock needs a descriptor open for writing. O_NONBLOCK: a FIFO
        // put there meanwhile does not stop the run.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (lockWhole(fd) == Lock::Taken && namesOpenFile(path, fd) && ::unlink(path.c_str()) == 0) removed.push_back(path);
        ::close(fd);
    }
    return removed;
}

TemporaryFile::TemporaryFile(const std::string& finalPath) : final_(finalPath)
{
    const std::string folder = folderOf(finalPath);
    for (int attempt = 0; attempt < 100; ++attempt) {
        path_ = folder + "/" + temporaryMarker + randomSuffix();
        slot_ = UnfinishedFiles::track(path_);
        // Read and write: a movie's muxer reads back what it wrote.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            // Locked while it is written, so that another run's clean-up leaves it alone. A clean-up
            // that locked it first between the open and the lock removes it: take another name.
            const Lock lock = lockWhole(fd_);
            if (lock == Lock::Unsupported || (lock == Lock::Taken && namesOpenFile(path_, fd_))) return;
            ::close(fd_);
            fd_ = -1;
            UnfinishedFiles::release(slot_);
            slot_ = -1;
            continue;
        }
        const int error = errno;
        UnfinishedFiles::release(slot_);
        slot_ = -1;
        if (error != EEXIST) throw failure(final_, "cannot create a temporary file in " + folder, error);
    }
    throw failure(final_, "no free temporary name in " + folder, EEXIST);
}

TemporaryFile::~TemporaryFile()
{
    unmap();
    if (fd_ >= 0) ::close(fd_);
    if (!published_) ::unlink(path_.c_str());
    if (lockHolder_ >= 0) ::close(lockHolder_);
    UnfinishedFiles::release(slot_);
}

void TemporaryFile::write(std::span<const FilePiece> pieces)
{
    std::size_t size = 0;
    for (const FilePiece piece : pieces) size += piece.size();
    reserve(size);
    for (const FilePiece piece : pieces) writeAll(piece);
}

void TemporaryFile::writeAll(std::span<const unsigned char> bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw failure(final_, "write failed", n < 0 ? errno : EIO);
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
}

// The file's blocks are allocated before it is written: a full disk fails here, at once, and ext4
// has no delayed allocation left to flush when the rename replaces a file (its auto_da_alloc
// writes the new file back first, 10 to 30 ms for a frame). File systems without preallocation
// write as they would have.
bool TemporaryFile::reserve(std::size_t size)
{
    if (size == 0) return false;
    int result;
    do result = ::fallocate(fd_, 0, 0, static_cast<off_t>(size)) == 0 ? 0 : errno;
    while (result == EINTR);
    if (result == ENOSPC || result == EFBIG || result == EDQUOT || result == EIO) throw failure(final_, "write failed", result);
    return result == 0;
}

void TemporaryFile::unmap() noexcept
{
    if (!mapped_.empty()) ::munmap(mapped_.data(), mapped_.size());
    mapped_ = {};
}

std::span<unsigned char> TemporaryFile::mapForFilling(std::size_t size, int threads)
{
    if (size == 0 || !mapped_.empty()) return {};
    // Without reserved blocks a page written through a mapping could find the disk full, a
    // signal rather than an error: such a file is written with write().
    if (!reserve(size)) return {};
    void* mapping = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapping == MAP_FAILED) return {};
    mapped_ = {static_cast<unsigned char*>(mapping), size};
    // Advice only: where the file system keeps large folios, a fault maps 2 MiB at once.
    ::madvise(mapping, size, MADV_HUGEPAGE);
    // Every page present and writable before anything is written, in bands on several threads
    // (each fault allocates and clears a page cache folio): what fails here is an error.
    // Kernels before 5.14 have no MADV_POPULATE_WRITE (EINVAL); the blocks are reserved anyway.
    constexpr std::size_t bandBytes = std::size_t(2) << 20;
    const int bands = static_cast<int>((size + bandBytes - 1) / bandBytes);
    forEachRowBand(bands, 1, threads, [&](int first, int end) {
        const std::size_t from = std::size_t(first) * bandBytes, to = std::min(size, std::size_t(end) * bandBytes);
        if (::madvise(mapped_.data() + from, to - from, MADV_POPULATE_WRITE) != 0 && errno != EINVAL)
            throw failure(final_, "write failed", errno);
    });
    return mapped_;
}

void TemporaryFile::close(bool sync)
{
    unmap();
    if (sync && ::fsync(fd_) != 0) throw failure(final_, "fsync failed", errno);
    const int fd = fd_;
    fd_ = -1;
    // A second descriptor keeps the file's lock until the rename is done (or the file removed).
    lockHolder_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A delayed write error (NFS, some full disks) shows up only here.
    if (::close(fd) != 0 && errno != EINTR) throw failure(final_, "close failed", errno);
}

Publication TemporaryFile::publish(const PublishRules& rules)
{
    close(rules.sync);
    if (rules.noClobber) {
        int error = 0;
        if (!renameNoReplace(path_, final_, error)) {
            if (error == EEXIST && keepable(final_)) return Publication::Kept;
            throw failure(final_, "cannot move the finished file into place", error);
        }
    } else if (::rename(path_.c_str(), final_.c_str()) != 0) {
        throw failure(final_, "cannot move the finished file into place", errno);
    }
    published_ = true;
    if (rules.sync) syncFolder(final_);
    return Publication::Written;
}

bool finishedOutputExists(const std::string& path) { return keepable(path); }

void checkNoFolderAt(const std::string& path)
{
    struct stat facts {};
    if (::stat(path.c_str(), &facts) == 0 && S_ISDIR(facts.st_mode)) throw failure(path, "a folder is in the way", 0);
}

Publication publishFile(const std::string& finalPath, std::span<const unsigned char> bytes, const PublishRules& rules)
{
    const FilePiece whole[] = {bytes};
    return publishFile(finalPath, std::span<const FilePiece>(whole), rules);
}

Publication publishFilled(const std::string& finalPath, std::size_t size, int threads,
                          const std::function<void(std::span<unsigned char>)>& fill, const PublishRules& rules)
{
    TemporaryFile temporary(finalPath);
    if (const std::span<unsigned char> mapped = temporary.mapForFilling(size, threads); !mapped.empty()) {
        fill(mapped);
        return temporary.publish(rules);
    }
    std::vector<unsigned char> bytes(size);
    fill(bytes);
    const FilePiece whole[] = {bytes};
    temporary.write(whole);
    return temporary.publish(rules);
}

Publication publishFile(const std::string& finalPath, std::span<const FilePiece> pieces, const PublishRules& rules)
{
    TemporaryFile temporary(finalPath);
    temporary.write(pieces);
    return temporary.publish(rules);
}

} // namespace ari
