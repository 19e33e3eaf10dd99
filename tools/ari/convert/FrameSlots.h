#pragma once
// A job's frame slots: the decoder takes a free one for each frame, the encoder gives it back
// once the frame is written. The handoff keeps two frames in flight, so two slots are made and
// then reused, pixels and all. The second starts from the size the first decoded, so that a job
// asks the reader for a size (a probe of the file) once, for its first frame; only the decoding
// thread reads or sets a slot's `decoded`.
#include <memory>
#include <mutex>
#include <vector>

#include "convert/FrameSlot.h"

namespace ari {

class FrameSlots {
public:
    FrameSlot& take()
    {
        const std::lock_guard lock(mutex_);
        if (free_.empty()) {
            FrameSlot& slot = *all_.emplace_back(std::make_unique<FrameSlot>());
            if (all_.size() > 1) slot.decoded = all_.front()->decoded;
            return slot;
        }
        FrameSlot* slot = free_.back();
        free_.pop_back();
        return *slot;
    }
    void giveBack(FrameSlot& slot)
    {
        const std::lock_guard lock(mutex_);
        slot.frame.reset();  // the frame's own planes, if the reader made any, go now
        free_.push_back(&slot);
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<FrameSlot>> all_;
    std::vector<FrameSlot*> free_;
};

} // namespace ari
