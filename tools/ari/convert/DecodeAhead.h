#pragma once
// Frames decoded on a pool of jobs and taken in order by one consumer (a movie's encoder): each
// job claims the next position, decodes it and delivers it; the consumer takes position 0, 1, 2...
// as each arrives. A job waits before claiming a position more than `window` past the one the
// consumer takes next, so that at most window + 1 frames are held whatever the speed of either
// side.
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

namespace ari {

template <class Frame>
class DecodeAhead {
public:
    DecodeAhead(std::size_t count, std::size_t window) : count_(count), window_(window < 1 ? 1 : window) {}

    // The next position to decode; nothing once every position is claimed or stop() was called.
    std::optional<std::size_t> claim()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || next_ >= count_ || next_ < taken_ + window_; });
        if (stopped_ || next_ >= count_) return std::nullopt;
        return next_++;
    }
    void deliver(std::size_t position, Frame frame)
    {
        const std::lock_guard lock(mutex_);
        ready_.emplace(position, std::move(frame));
        changed_.notify_all();
    }
    // The frame at the next position, in order; nothing after stop() or past the last position.
    std::optional<Frame> take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return stopped_ || taken_ >= count_ || ready_.contains(taken_); });
        if (stopped_ || taken_ >= count_) return std::nullopt;
        auto found = ready_.find(taken_);
        Frame frame = std::move(found->second);
        ready_.erase(found);
        ++taken_;
        changed_.notify_all();
        return frame;
    }
    // Every waiting job and the consumer return nothing from now on.
    void stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::size_t, Frame> ready_;
    std::size_t count_, window_;
    std::size_t next_ = 0, taken_ = 0;
    bool stopped_ = false;
};

} // namespace ari
