#pragma once
// Internal to libKelFB: the memory a FileStream takes over, and the loaders that fill it.
#include <cstddef>
#include <string>

namespace KelUtil::detail {

// Owns a heap block or a mapping until FileStream takes it over with disown().
struct FileBytes {
    void* data = nullptr;
    std::size_t size = 0;         // bytes of the file held
    std::size_t mappedBytes = 0;  // non-zero when data is a mapping of this length

    FileBytes() = default;
    FileBytes(FileBytes&& other) noexcept;
    FileBytes& operator=(FileBytes&& other) noexcept;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    void disown() noexcept;
};

// Frees a heap block from allocateFileBytes or unmaps a mapping.
void releaseFileBytes(void* data, std::size_t mappedBytes) noexcept;

// A writable block for `size` bytes of `path`, aligned to and rounded up to `alignment` (a power
// of two, at most 2 MiB), at least one alignment unit so that it is never null: from the heap,
// or for a large file a mapping of its own (LargeBuffer.h; then mappedBytes is set).
FileBytes allocateFileBytes(const std::string& path, std::size_t size, std::size_t alignment);

[[noreturn]] void throwFileError(const std::string& path, const char* what, int error);
std::string osErrorText(int error);

// Reads from the descriptor's current offset into buffer, `chunk` bytes at a time, until
// `size` bytes or end of file; returns the bytes read.
std::size_t readChunks(int fd, const std::string& path, void* buffer, std::size_t size, std::size_t chunk);

// Reads up to `size` bytes from the start of the file without moving the descriptor's offset;
// returns the bytes read (fewer at end of file).
std::size_t readHead(int fd, const std::string& path, void* buffer, std::size_t size);

FileBytes loadBuffered(int fd, const std::string& path, std::size_t size, std::size_t chunk);
FileBytes loadMapped(int fd, const std::string& path, std::size_t size);
FileBytes loadDirect(int fd, const std::string& path, std::size_t size, std::size_t chunk, int maxInFlight);

} // namespace KelUtil::detail
