#pragma once
// A work buffer reused from tile to tile that grows without clearing: every stage writes the
// samples it later reads, so zero-filling a fresh buffer (as a vector's resize does) only costs a
// pass over memory the stage is about to write, from the thread that will write it anyway.
#include <cstddef>
#include <memory>

namespace ArriRaw::render {

template <class T>
class ScratchBuffer {
public:
    // At least n elements, contents unspecified; valid until the next call.
    T* grow(std::size_t n) {
        if (size_ < n) {
            data_.reset();  // the old block goes before the new one comes, so the peak is one block
            data_.reset(new T[n]);
            size_ = n;
        }
        return data_.get();
    }

private:
    std::unique_ptr<T[]> data_;
    std::size_t size_ = 0;
};

} // namespace ArriRaw::render
