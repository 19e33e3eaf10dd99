// Loading with O_DIRECT: block-aligned reads that bypass the page cache, several in flight at
// once, each issued by its own worker with pread(). Where the file system refuses O_DIRECT the
// file is read with plain reads instead.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <limits>
#include <system_error>
#include <thread>
#include <vector>

#include "KelUtil/FileBytes.h"

namespace KelUtil::detail {

namespace {

// Offsets, lengths and the buffer of O_DIRECT reads are multiples of this; it covers the
// logical block size of the disks in use.
constexpr std::size_t directAlignment = 4096;

class DirectReads {
public:
    DirectReads(int fd, unsigned char* buffer, std::size_t size, std::size_t chunk)
        : fd_(fd), buffer_(buffer), size_(size), chunk_(chunk), chunks_((size + chunk - 1) / chunk)
    {
    }

    std::size_t chunks() const noexcept { return chunks_; }

    // Each worker takes the next chunk until none is left or a read failed.
    void work() noexcept
    {
        for (;;) {
            if (error_.load(std::memory_order_relaxed) != 0) return;
            const std::size_t index = next_.fetch_add(1, std::memory_order_relaxed);
            if (index >= chunks_) return;
            readChunk(index);
        }
    }

    int error() const noexcept { return error_.load(); }
    // The bytes that were read without a gap: less than the size when the file became shorter.
    std::size_t validBytes() const noexcept { return std::min(size_, firstShortEnd_.load()); }

private:
    void readChunk(std::size_t index) noexcept
    {
        const std::size_t offset = index * chunk_;
        const std::size_t wanted = std::min(chunk_, size_ - offset);
        // The last read is rounded up to a whole block; the buffer has room for it.
        const std::size_t length = (wanted + directAlignment - 1) & ~(directAlignment - 1);
        std::size_t done = 0;
        while (done < length) {
            const ssize_t got = ::pread(fd_, buffer_ + offset + done, length - done, off_t(offset + done));
            if (got < 0) {
                if (errno == EINTR) continue;
                int expected = 0;
                error_.compare_exchange_strong(expected, errno);
                return;
            }
            if (got == 0) break;
            done += std::size_t(got);
            if (done % directAlignment != 0) break;  // an unaligned end is the end of the file
        }
        if (done < wanted) {
            std::size_t current = firstShortEnd_.load();
            while (offset + done < current && !firstShortEnd_.compare_exchange_weak(current, offset + done)) {
            }
        }
    }

    int fd_;
    unsigned char* buffer_;
    std::size_t size_;
    std::size_t chunk_;
    std::size_t chunks_;
    std::atomic<std::size_t> next_{0};
    std::atomic<int> error_{0};
    std::atomic<std::size_t> firstShortEnd_{std::numeric_limits<std::size_t>::max()};
};

bool setDirect(int fd, bool on) noexcept
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return ::fcntl(fd, F_SETFL, on ? (flags | O_DIRECT) : (flags & ~O_DIRECT)) == 0;
}

FileBytes readPlainly(int fd, const std::string& path, FileBytes bytes, std::size_t size, std::size_t chunk)
{
    if (::lseek(fd, 0, SEEK_SET) != 0) throwFileError(path, "cannot seek", errno);
    bytes.size = readChunks(fd, path, bytes.data, size, chunk);
    return bytes;
}

} // namespace

FileBytes loadDirect(int fd, const std::string& path, std::size_t size, std::size_t chunk, int maxInFlight)
{
    FileBytes bytes = allocateFileBytes(path, size, directAlignment);
    if (size == 0) return bytes;
    chunk = (chunk + directAlignment - 1) & ~(directAlignment - 1);
    if (!setDirect(fd, true)) return readPlainly(fd, path, std::move(bytes), size, chunk);

    DirectReads reads(fd, static_cast<unsigned char*>(bytes.data), size, chunk);
    {
        const std::size_t workers = std::min<std::size_t>(std::size_t(maxInFlight), reads.chunks());
        std::vector<std::jthread> helpers;
        helpers.reserve(workers - 1);
        try {
            for (std::size_t i = 1; i < workers; ++i) helpers.emplace_back([&reads] { reads.work(); });
        } catch (const std::system_error&) {
            // No more threads to be had: the ones started and this one share the reads.
        }
        reads.work();
    }  // the helpers join here

    if (reads.error() == EINVAL) {
        // The file system accepted O_DIRECT but not these reads (a larger block size, say).
        setDirect(fd, false);
        return readPlainly(fd, path, std::move(bytes), size, chunk);
    }
    if (reads.error() != 0) throwFileError(path, "cannot read", reads.error());
    bytes.size = reads.validBytes();
    return bytes;
}

} // namespace KelUtil::detail
