#pragma once
// Scratch kept between frames. A render thread takes one for the tiles it renders in a frame and
// gives it back at the frame's end, so a viewer's next frame finds its buffers grown and their
// pages mapped. A scratch in the pool is in no one's use: two frames rendering at once (two
// decoders, two readers) take different ones.
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace ArriRaw::render {

template <class Scratch>
class ScratchPool {
public:
    // Keeps at most `keep` scratches; more given back are freed.
    explicit ScratchPool(std::size_t keep) : keep_(keep) { free_.reserve(keep); }

    std::unique_ptr<Scratch> take() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!free_.empty()) {
                std::unique_ptr<Scratch> s = std::move(free_.back());
                free_.pop_back();
                return s;
            }
        }
        return std::make_unique<Scratch>();
    }

    void give(std::unique_ptr<Scratch> s) noexcept {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (free_.size() < keep_) free_.push_back(std::move(s));  // within the reserve: no allocation
        // else s is freed on return
    }

    // One scratch taken for the life of the lease.
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(pool), scratch_(pool.take()) {}
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease() { pool_.give(std::move(scratch_)); }
        Scratch& operator*() const noexcept { return *scratch_; }

    private:
        ScratchPool& pool_;
        std::unique_ptr<Scratch> scratch_;
    };

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Scratch>> free_;
    std::size_t keep_;
};

} // namespace ArriRaw::render
