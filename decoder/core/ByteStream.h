#pragma once
// A read-only, bounded view of bytes with a read position. Every access is checked against the
// view's end before it happens; a failed access returns nothing and leaves the position alone, so
// no input can make a reader step outside the bytes it was given. Sub-views are checked once and
// can then be read freely inside their own bounds.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace ArriRaw::core {

class ByteStream {
public:
    ByteStream() noexcept = default;
    ByteStream(const std::uint8_t* data, std::size_t size) noexcept : data_(size ? data : nullptr), size_(data ? size : 0) {}

    std::size_t size() const noexcept { return size_; }
    std::size_t position() const noexcept { return pos_; }
    std::size_t remaining() const noexcept { return size_ - pos_; }
    const std::uint8_t* data() const noexcept { return data_; }

    // True when `count` elements of `elementSize` bytes fit between `offset` and the end;
    // the product and the sum are checked for overflow first.
    bool contains(std::uint64_t offset, std::uint64_t count, std::uint64_t elementSize = 1) const noexcept {
        if (elementSize != 0 && count > UINT64_MAX / elementSize) return false;
        const std::uint64_t bytes = count * elementSize;
        return offset <= size_ && bytes <= size_ - offset;
    }

    // The bytes [offset, offset + count * elementSize) as a view of their own, position 0.
    std::optional<ByteStream> subStream(std::uint64_t offset, std::uint64_t count,
                                        std::uint64_t elementSize = 1) const noexcept {
        if (!contains(offset, count, elementSize)) return std::nullopt;
        return ByteStream(data_ + offset, static_cast<std::size_t>(count * elementSize));
    }

    std::optional<std::uint32_t> peekU32() const noexcept { return peekLe<std::uint32_t>(); }
    std::optional<std::uint16_t> peekU16() const noexcept { return peekLe<std::uint16_t>(); }

    std::optional<std::uint32_t> readU32() noexcept {
        auto v = peekU32();
        if (v) pos_ += 4;
        return v;
    }
    std::optional<std::uint16_t> readU16() noexcept {
        auto v = peekU16();
        if (v) pos_ += 2;
        return v;
    }

    bool skip(std::size_t count) noexcept {
        if (count > remaining()) return false;
        pos_ += count;
        return true;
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
    template <class T>
    std::optional<T> peekLe() const noexcept {
        if (sizeof(T) > remaining()) return std::nullopt;
        T v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>(v | (static_cast<T>(data_[pos_ + i]) << (8 * i)));
        return v;
    }

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t pos_ = 0;
};

} // namespace ArriRaw::core
