#pragma once
// Hands decoded frames from a job's decoding thread to its encoding thread, one at a time: put()
// returns only once the encoder has taken the frame, so that the decoder starts the next frame
// while this one is encoded, and no more than two frames of a job are ever in flight.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <utility>

namespace ari {

template <class Frame>
class FrameHandoff {
public:
    // Waits until take() has the frame.
    void put(Frame frame)
    {
        std::unique_lock lock(mutex_);
        waiting_ = std::move(frame);
        changed_.notify_all();
        changed_.wait(lock, [&] { return !waiting_; });
    }
    // The next frame; empty once close() was called and every frame was taken.
    std::optional<Frame> take()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_ || closed_; });
        std::optional<Frame> frame = std::move(waiting_);
        waiting_.reset();
        changed_.notify_all();
        return frame;
    }
    // No more frames will come.
    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Frame> waiting_;
    bool closed_ = false;
};

} // namespace ari
