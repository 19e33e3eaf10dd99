#pragma once
// A read-only, bounded view of bytes with a read position, as header validation uses it: range
// tests that survive overflow, the magic and marker compared in place, the header record copied
// out. Every access is checked against the view's end before it happens; a failed access leaves
// the position alone, so no input can make a reader step outside the bytes it was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ArriRaw::core {

class ByteStream {
public:
    ByteStream() noexcept = default;
    ByteStream(const std::uint8_t* data, std::size_t size) noexcept : data_(size ? data : nullptr), size_(data ? size : 0) {}

    std::size_t size() const noexcept { return size_; }
    std::size_t position() const noexcept { return pos_; }
    std::size_t remaining() const noexcept { return size_ - pos_; }

    // True when `count` elements of `elementSize` bytes fit between `offset` and the end;
    // the product and the sum are checked for overflow first.
    bool contains(std::uint64_t offset, std::uint64_t count, std::uint64_t elementSize = 1) const noexcept {
        if (elementSize != 0 && count > UINT64_MAX / elementSize) return false;
        const std::uint64_t bytes = count * elementSize;
        return offset <= size_ && bytes <= size_ - offset;
    }

    // Consumes `bytes` when the stream continues with exactly them.
    bool expect(std::string_view bytes) noexcept {
        if (bytes.size() > remaining() || (bytes.size() && std::memcmp(data_ + pos_, bytes.data(), bytes.size()) != 0))
            return false;
        pos_ += bytes.size();
        return true;
    }

    // Copies `count` bytes to `out` and consumes them.
    bool readBytes(void* out, std::size_t count) noexcept {
        if (count > remaining()) return false;
        if (count) std::memcpy(out, data_ + pos_, count);
        pos_ += count;
        return true;
    }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

} // namespace ArriRaw::core
